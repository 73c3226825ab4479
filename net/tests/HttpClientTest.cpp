#include "net/MD5.h"
#include "net/WinSockVHttpClient.h"
#include "net/tests/support/TestHttpServer.h"
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

using nettest::Connection;
using nettest::response;
using nettest::TestHttpServer;

namespace {

const std::string kTail = "User-Agent: Mozilla/4.0 (compatible; MSIE 5.5; Windows 98)\r\n"
                          "Content-type: application/x-www-form-urlencoded\r\n\r\n";

// Everything a client reports, in order, as readable lines.
struct HttpLog {
    std::vector<std::string> events;
    void attach(TWinSockVHttpClient& c)
    {
        c.OnReceived = [this](TObject*, const AnsiString& body) { events.push_back("received " + body); };
        c.OnError = [this](TObject*, int code) { events.push_back("error " + std::to_string(code)); };
        c.OnDisconnected = [this](TObject*) { events.push_back("disconnected"); };
    }
    bool has(const std::string& e) const { return std::find(events.begin(), events.end(), e) != events.end(); }
};

class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::ensureCoreApplication();
        log.attach(client);
    }

    void aim(const TestHttpServer& server, const char* host = "127.0.0.1")
    {
        client.Host = host;
        client.Port = server.port();
        client.Path = "/p";
    }

    // Lets the event loop run a little longer, to see that nothing else arrives.
    static void settle() { testsupport::pumpFor(std::chrono::milliseconds(30)); }

    TSocketLibrary library;
    TWinSockVHttpClient client;
    HttpLog log;
};

// Answers one request with a fixed response and closes.
nettest::Script answer(std::string bytes)
{
    return [bytes](Connection& c) {
        c.readRequest();
        c.send(bytes);
    };
}

TEST_F(HttpClientTest, RequestText)
{
    struct Case {
        const char* what;
        std::vector<std::string> params;
        std::vector<std::string> extra;
        bool proxy;
        std::string firstLine;
        std::string hostLine;
    } cases[] = {
        {"pairs", {"x=1", "y=two words"}, {}, false, "GET /a.php?x=1&y=two%20words HTTP/1.0", "Host: 127.0.0.1:%P"},
        {"no params", {}, {}, false, "GET /a.php HTTP/1.0", "Host: 127.0.0.1:%P"},
        {"value with blanks", {"a=1", "b=2 and 3"}, {}, false, "GET /a.php?a=1&b=2%20and%203 HTTP/1.0",
         "Host: 127.0.0.1:%P"},
        {"lines without names", {"q w", "x=y"}, {}, false, "GET /a.php?q%20w&x%3Dy HTTP/1.0", "Host: 127.0.0.1:%P"},
        {"shift-jis and marks", {"n=\x93\xFA\x96\x7B", "m=-._~"}, {}, false,
         "GET /a.php?n=%93%FA%96%7B&m=%2D%2E%5F%7E HTTP/1.0", "Host: 127.0.0.1:%P"},
        {"repeated name", {"a=1", "A=2"}, {}, false, "GET /a.php?a=1&A=1 HTTP/1.0", "Host: 127.0.0.1:%P"},
        {"extra headers", {}, {"Cookie: c=1", "X-A: b"}, false, "GET /a.php HTTP/1.0",
         "Host: 127.0.0.1:%P\r\nCookie: c=1\r\nX-A: b"},
        {"proxy", {"x=1"}, {}, true, "GET http://h.example/a.php?x=1 HTTP/1.0", "Host: h.example:80"},
    };
    for (const Case& c : cases) {
        TestHttpServer server({answer(response("200 OK", "ok"))});
        TWinSockVHttpClient http;
        HttpLog events;
        events.attach(http);
        http.Path = "/a.php";
        if (c.proxy) {
            http.UseProxy = true;
            http.Host = "h.example";  // never looked up: the connection goes to the proxy
            http.Port = 80;
            http.ProxyHost = "127.0.0.1";
            http.ProxyPort = server.port();
        } else {
            http.Host = "127.0.0.1";
            http.Port = server.port();
        }
        for (const auto& p : c.params)
            http.Params.Add(p);
        for (const auto& e : c.extra)
            http.ExtraHeaders.Add(e);
        EXPECT_TRUE(http.Get());
        PUMP_UNTIL(!events.events.empty());
        EXPECT_EQ(events.events[0], "received ok") << c.what;
        ASSERT_EQ(server.requests().size(), 1u) << c.what;
        std::string host = c.hostLine;
        if (const auto at = host.find("%P"); at != std::string::npos)
            host.replace(at, 2, std::to_string(server.port()));
        EXPECT_EQ(server.requests()[0], c.firstLine + "\r\n" + host + "\r\n" + kTail) << c.what;
    }
}

TEST_F(HttpClientTest, ContentLengthResponseArrivesBeforeTheClose)
{
    TestHttpServer server({[](Connection& c) {
        c.readRequest();
        c.send(response("200 OK", "hello", true, "Connection: close\r\n"));
        c.waitForRelease();
    }});
    aim(server);
    client.Get();
    PUMP_UNTIL(!log.events.empty());
    settle();
    EXPECT_EQ(log.events, std::vector<std::string>{"received hello"});
    EXPECT_EQ(client.Response.StatusCode, 200);
    EXPECT_EQ(client.Response.ContentLength, 5);
    EXPECT_EQ(client.Response.Body, "hello");
    EXPECT_EQ(client.ResponseHeaders.Strings(0), "HTTP/1.0 200 OK");
    EXPECT_TRUE(client.Connected);
    server.release();
    PUMP_UNTIL(log.events.size() == 2);
    settle();
    EXPECT_EQ(log.events, (std::vector<std::string>{"received hello", "disconnected"}));
    EXPECT_FALSE(client.Connected);
}

TEST_F(HttpClientTest, ResponsesCompletedByTheClose)
{
    struct Case {
        const char* what;
        std::string bytes;
        std::string body;
    } cases[] = {
        {"no length", response("200 OK", "whole page", false), "whole page"},
        {"length 0", response("200 OK", "", false, "Content-Length: 0\r\n") + "more", "more"},
        {"more than announced", response("200 OK", "", false, "Content-Length: 2\r\n") + "abcd", "abcd"},
        {"no empty line", "HTTP/1.0 200 OK\r\nX: y", ""},
        {"404", response("404 Not Found", "<p>missing</p>", false), "<p>missing</p>"},
    };
    for (const Case& c : cases) {
        TestHttpServer server({answer(c.bytes)});
        log.events.clear();
        aim(server);
        client.Get();
        PUMP_UNTIL(log.events.size() == 2);
        settle();
        EXPECT_EQ(log.events, (std::vector<std::string>{"received " + c.body, "disconnected"})) << c.what;
    }
}

TEST_F(HttpClientTest, SecondGetOnAKeptOpenConnection)
{
    TestHttpServer server({[](Connection& c) {
        c.readRequest();
        c.send(response("200 OK", "first", true, "Connection: Keep-Alive\r\n"));
        c.readRequest();
        c.send(response("200 OK", "second", true));
        c.waitForClose();
    }});
    aim(server);
    client.OnReceived = [&](TObject*, const AnsiString& body) {
        log.events.push_back("received " + body);
        if (body == "first")
            client.Get();  // from inside the handler, on the same connection
    };
    client.Get();
    PUMP_UNTIL(log.events.size() == 2);
    settle();
    EXPECT_EQ(log.events, (std::vector<std::string>{"received first", "received second"}));
    EXPECT_EQ(server.connections(), 1);
    EXPECT_EQ(server.requests().size(), 2u);
}

TEST_F(HttpClientTest, ConnectionWithoutKeepAliveIsNotReused)
{
    // The server closes right after its answer; the next Get must not write
    // into that close.
    TestHttpServer server({answer(response("200 OK", "page"))});
    aim(server);
    client.OnReceived = [&](TObject*, const AnsiString& body) {
        log.events.push_back("received " + body);
        if (log.events.size() == 1)
            client.Get();
    };
    client.Get();
    PUMP_UNTIL(log.events.size() >= 2 && server.requests().size() == 2);
    settle();
    EXPECT_EQ(log.events, (std::vector<std::string>{"received page", "received page", "disconnected"}));
    EXPECT_EQ(server.connections(), 2);
}

TEST_F(HttpClientTest, KeptOpenConnectionIsNotReusedForAnotherServer)
{
    TestHttpServer first({[](Connection& c) {
        c.readRequest();
        c.send(response("200 OK", "one", true, "Connection: Keep-Alive\r\n"));
        c.waitForClose();
    }});
    TestHttpServer second({answer(response("200 OK", "two"))});
    aim(first);
    client.Get();
    PUMP_UNTIL(log.has("received one"));
    client.Port = second.port();
    client.Get();
    PUMP_UNTIL(log.has("received two"));
    EXPECT_EQ(first.requests().size(), 1u);
    EXPECT_EQ(second.requests().size(), 1u);
}

TEST_F(HttpClientTest, EucJpBodyIsConverted)
{
    TestHttpServer server({answer(response("200 OK", "\xA4\xA2" "A\x8E\xB1"))});
    aim(server);
    client.EucJpToShiftJis = true;
    client.Get();
    PUMP_UNTIL(!log.events.empty());
    EXPECT_EQ(log.events[0], "received \x82\xA0" "A\xB1");
    EXPECT_EQ(client.ResponseBody, "\xA4\xA2" "A\x8E\xB1") << "kept as received";
}

TEST_F(HttpClientTest, BodyOneByteAtATime)
{
    const std::string body = "slowly, byte by byte";
    TestHttpServer server({[&](Connection& c) {
        c.readRequest();
        c.sendSlowly(response("200 OK", body));
        c.waitForClose();
    }});
    aim(server);
    client.Get();
    PUMP_UNTIL(!log.events.empty());
    settle();
    EXPECT_EQ(log.events, std::vector<std::string>{"received " + body});
}

TEST_F(HttpClientTest, BasicChallengeAnsweredOnceOnANewConnection)
{
    const std::string line = "Authorization: Basic dXNlcjpwYXNz";
    TestHttpServer server({
        [](Connection& c) {
            c.readRequest();
            c.send(response("401 Unauthorized", "denied", true, "WWW-Authenticate: Basic realm=\"x\"\r\n"));
            c.waitForClose();  // kept open: the client must make a new connection itself
        },
        answer(response("200 OK", "welcome")),
    });
    aim(server);
    client.UserName = "user";
    client.Password = "pass";
    client.Get();
    PUMP_UNTIL(!log.events.empty());
    settle();
    EXPECT_EQ(log.events, (std::vector<std::string>{"received welcome", "disconnected"}));
    EXPECT_EQ(client.AuthScheme, asBasic);
    client.Get();
    PUMP_UNTIL(log.events.size() == 4);
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    const std::string first = "GET /p HTTP/1.0\r\n";
    const std::string host = "Host: 127.0.0.1:" + std::to_string(server.port()) + "\r\n";
    EXPECT_EQ(requests[0], first + host + kTail);
    EXPECT_EQ(requests[1], first + line + "\r\n" + host + kTail);
    EXPECT_EQ(requests[2], first + line + "\r\n" + host + kTail) << "the next Get carries the line from the start";
    EXPECT_EQ(server.connections(), 3);
}

// Checks a Digest answer the way RFC 2617 tells a server to, independently of
// the client's own parsing.
std::string checkDigest(const std::string& request, const std::string& password)
{
    std::smatch m;
    if (!std::regex_search(request, m, std::regex("^GET (\\S+) HTTP/1.0\r\nAuthorization: Digest ([^\r\n]*)\r\n")))
        return "no Authorization line right after the request line";
    std::map<std::string, std::string> p;
    const std::string params = m[2];
    const std::regex pair("(\\w+)=(\"([^\"]*)\"|[^, ]*)");
    for (auto it = std::sregex_iterator(params.begin(), params.end(), pair); it != std::sregex_iterator(); ++it)
        p[(*it)[1]] = (*it)[3].matched ? (*it)[3].str() : (*it)[2].str();
    if (p["username"] != "user" || p["realm"] != "test realm" || p["nonce"] != "abc123" || p["qop"] != "auth" ||
        p["algorithm"] != "MD5" || p["nc"] != "00000001" || p["uri"] != m[1].str())
        return "unexpected parameters: " + params;
    if (!std::regex_match(p["cnonce"], std::regex("[0-9a-f]{16}")))
        return "bad cnonce " + p["cnonce"];
    const std::string ha1 = MD5Hex(p["username"] + ":" + p["realm"] + ":" + password);
    const std::string ha2 = MD5Hex("GET:" + p["uri"]);
    const std::string expected =
        MD5Hex(ha1 + ":" + p["nonce"] + ":" + p["nc"] + ":" + p["cnonce"] + ":" + p["qop"] + ":" + ha2);
    return p["response"] == expected ? "" : "wrong response";
}

TEST_F(HttpClientTest, DigestChallenge)
{
    struct Case {
        const char* password;
        std::string outcome;
    } cases[] = {
        {"secret", "received welcome"},
        {"wrong", "error " + std::to_string(kHttpErrorAuthNotAnswered)},
    };
    const std::string challenge =
        "WWW-Authenticate: Digest realm=\"test realm\", nonce=\"abc123\", qop=\"auth\", algorithm=MD5\r\n";
    for (const Case& c : cases) {
        TestHttpServer server({
            [&](Connection& conn) {
                conn.readRequest();
                conn.send(response("401 Unauthorized", "", true, challenge));
            },
            [&](Connection& conn) {
                const std::string problem = checkDigest(conn.readRequest(), "secret");
                conn.send(problem.empty() ? response("200 OK", "welcome")
                                          : response("401 Unauthorized", problem, true, challenge));
            },
        });
        TWinSockVHttpClient http;
        HttpLog events;
        events.attach(http);
        http.Host = "127.0.0.1";
        http.Port = server.port();
        http.Path = "/p";
        http.Params.Add("q=1");  // in the request line and in the Digest uri alike
        http.UserName = "user";
        http.Password = c.password;
        http.Get();
        // The close of the challenge's connection is reported as it happens.
        PUMP_UNTIL(events.events.size() >= 2);
        settle();
        EXPECT_EQ(events.events[0], "disconnected") << c.password;
        EXPECT_EQ(events.events[1], c.outcome) << c.password;
        EXPECT_EQ(http.AuthScheme, asNone) << "a Digest challenge does not change the scheme";
    }
}

TEST_F(HttpClientTest, Failures)
{
    struct Case {
        const char* what;
        nettest::Script script;
        const char* host;
        std::size_t limit;
        int code;
    } cases[] = {
        {"refused", nullptr, "127.0.0.1", 0, ECONNREFUSED},
        {"unknown host", nullptr, "nowhere.invalid", 0, kLookupNotFound},
        {"reset in the body",
         [](Connection& c) {
             c.readRequest();
             c.send(response("200 OK", std::string(1000, 'x')).substr(0, 200));
             c.reset();
         },
         "localhost", 0, ECONNRESET},
        {"past the limit",
         [](Connection& c) {
             c.readRequest();
             c.send(response("200 OK", std::string(5000, 'x'), false));
             c.waitForClose();
         },
         "127.0.0.1", 1000, kHttpErrorResponseTooLarge},
        {"endless header block",
         [](Connection& c) {
             c.readRequest();
             c.send("HTTP/1.0 200 OK\r\n" + std::string(5000, 'h'));
             c.waitForClose();
         },
         "127.0.0.1", 1000, kHttpErrorResponseTooLarge},
        {"unknown scheme",
         answer(response("401 Unauthorized", "", true, "WWW-Authenticate: Negotiate\r\n")),
         "127.0.0.1", 0, kHttpErrorAuthNotAnswered},
        {"closed without an answer", [](Connection& c) { c.readRequest(); }, "127.0.0.1", 0, kHttpErrorNoResponse},
    };
    for (const Case& c : cases) {
        std::unique_ptr<TestHttpServer> server;
        int port = TestHttpServer::closedPort();
        if (c.script) {
            server = std::make_unique<TestHttpServer>(std::vector<nettest::Script>{c.script});
            port = server->port();
        }
        TWinSockVHttpClient http;
        HttpLog events;
        events.attach(http);
        http.Host = c.host;
        http.Port = port;
        http.Path = "/";
        if (c.limit)
            http.MaxResponseSize = c.limit;
        http.Get();
        PUMP_UNTIL(!events.events.empty());
        settle();
        ASSERT_FALSE(events.events.empty());
        EXPECT_EQ(events.events[0], "error " + std::to_string(c.code)) << c.what;
        for (const auto& e : events.events)
            EXPECT_FALSE(e.starts_with("received")) << c.what << ": " << e;
        EXPECT_EQ(std::count_if(events.events.begin(), events.events.end(),
                                [](const std::string& e) { return e.starts_with("error"); }),
                  1)
            << c.what;
        EXPECT_FALSE(http.Connected) << c.what;
    }
}

TEST_F(HttpClientTest, GetWhileTheConnectionIsUnderWayStartsOver)
{
    for (const char* host : {"localhost", "127.0.0.1"}) {
        TestHttpServer server({answer(response("200 OK", "page"))});
        log.events.clear();
        aim(server, host);
        client.Get();  // its lookup or connection is dropped by the next Get
        client.Get();
        PUMP_UNTIL(log.events.size() == 2);
        settle();
        EXPECT_EQ(log.events, (std::vector<std::string>{"received page", "disconnected"})) << host;
        EXPECT_EQ(server.requests().size(), 1u) << host;
    }
}

TEST_F(HttpClientTest, FreedFromItsHandlerOrWithARequestOpen)
{
    TestHttpServer server({
        [](Connection& c) {
            c.readRequest();
            c.send(response("200 OK", "bye"));
            c.waitForRelease();
        },
        [](Connection& c) { c.waitForClose(); },
    });
    auto http = std::make_unique<TWinSockVHttpClient>();
    int received = 0;
    http->Host = "127.0.0.1";
    http->Port = server.port();
    http->Path = "/";
    std::string kept;
    http->OnReceived = [&](TObject*, const AnsiString& body) {
        ++received;
        http.reset();
        kept = body;  // still valid after the client is gone
    };
    http->Get();
    PUMP_UNTIL(!http);
    server.release();
    settle();
    EXPECT_EQ(received, 1);
    EXPECT_EQ(kept, "bye");

    auto open = std::make_unique<TWinSockVHttpClient>();
    open->Host = "127.0.0.1";
    open->Port = server.port();
    open->OnReceived = [&](TObject*, const AnsiString&) { ++received; };
    open->Get();
    PUMP_UNTIL(server.connections() == 2);
    open.reset();
    settle();
    EXPECT_EQ(received, 1);
}

}  // namespace
