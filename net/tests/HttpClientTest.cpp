/*
 * Runs TWinSockVHttpClient against small scripted servers on this machine and checks both sides:
 * the exact request text a server saw and the order of the events the client reported. A test
 * gives TestHttpServer a list of scripts, which successive connections take in turn, the last one
 * serving any further connections. It then sets up the client, calls Get and runs the event loop
 * until the expected events are logged. Get only starts a request; answers and failures come
 * through the handlers while the loop runs. The last test needs neither server nor loop and checks
 * how a Location is resolved against the address of the request.
 */
#include "net/HttpLocation.h"
#include "net/MD5.h"
#include "net/WinSockVHttpClient.h"
#include "net/tests/support/TestHttpServer.h"
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

using nettest::Connection;
using nettest::response;
using nettest::TestHttpServer;

namespace {

// The end of each request, up to and including the empty line. Tests compare whole requests with
// it, so an extra, missing or reordered header fails them.
const std::string kTail = "User-Agent: Mozilla/4.0 (compatible; MSIE 5.5; Windows 98)\r\n"
                          "Content-type: application/x-www-form-urlencoded\r\n\r\n";

// Everything a client reports, in order, as readable lines.
struct HttpLog {
    // Comparing the whole vector checks the order of the events and also that nothing else was
    // reported.
    std::vector<std::string> events;
    // The handlers keep a pointer to this log, so it must stay where it is while the client can
    // still report. In the fixture the log is destroyed before the client, which works only
    // because a client being destroyed reports nothing; FreedInAnyStateReportsNothingMore checks
    // that.
    void attach(TWinSockVHttpClient& c)
    {
        c.OnReceived = [this](TObject*, const AnsiString& body) { events.push_back("received " + body); };
        c.OnError = [this](TObject*, int code) { events.push_back("error " + std::to_string(code)); };
        c.OnDisconnected = [this](TObject*) { events.push_back("disconnected"); };
    }
    // Matches a whole line. It serves waits where the number of events before the wanted one does
    // not matter.
    bool has(const std::string& e) const { return std::find(events.begin(), events.end(), e) != events.end(); }
};

class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::ensureCoreApplication();
        log.attach(client);
    }

    // Sets only the address and the path. Handlers, credentials and the log keep what an earlier
    // use left in them, so a test that loops with the shared client clears the log itself.
    void aim(const TestHttpServer& server, const char* host = "127.0.0.1")
    {
        client.Host = host;
        client.Port = server.port();
        client.Path = "/p";
    }

    // Lets the event loop run a little longer, to see that nothing else arrives.
    static void settle() { testsupport::pumpFor(std::chrono::milliseconds(30)); }

    // Declared before the client, so it is constructed first and destroyed last.
    TSocketLibrary library;
    TWinSockVHttpClient client;
    HttpLog log;
};

// Answers one request with a fixed response and closes.
nettest::Script answer(std::string bytes)
{
    // The bytes are copied into the script, which runs after this function has returned.
    return [bytes](Connection& c) {
        // The request is read before the answer goes out, because closing a socket with unread
        // input can send a reset, and the client would then see a connection error instead of the
        // answer.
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
        // %P stands for the server's port, known only once the server exists. Extra headers are
        // expected here too, as they go between the Host line and the User-Agent line.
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
        // A fresh client for each case, so that parameters and extra headers do not add up from
        // one case to the next.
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
        // The connection is held open until release() below, so the client can only know from the
        // Content-Length of 5 that the page is complete. Closing here would let a client pass that
        // waits for the close.
        c.waitForRelease();
    }});
    aim(server);
    client.Get();
    PUMP_UNTIL(!log.events.empty());
    // Gives a wrong early "disconnected" or a second "received" the time to show up before the log
    // is compared.
    settle();
    EXPECT_EQ(log.events, std::vector<std::string>{"received hello"});
    EXPECT_EQ(client.Response.StatusCode, 200);
    EXPECT_EQ(client.Response.ContentLength, 5);
    EXPECT_EQ(client.ResponseBody, "hello");
    EXPECT_EQ(client.ResponseHeaders.Strings(0), "HTTP/1.0 200 OK");
    // Delivering the page does not end the connection: Connected stays true until the server
    // closes, although the answer said "Connection: close".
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
        // The shared client goes through all the cases, so anything left over from the previous
        // answer would show up in the next body.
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
    // One script answers two requests on the same connection and then leaves the closing to the
    // client, so no "disconnected" is expected in the log.
    TestHttpServer server({[](Connection& c) {
        c.readRequest();
        c.send(response("200 OK", "first", true, "Connection: Keep-Alive\r\n"));
        c.readRequest();
        c.send(response("200 OK", "second", true));
        c.waitForClose();
    }});
    aim(server);
    // Replaces only the log's OnReceived. The error and disconnect handlers stay attached, so a
    // failure of the second request would still appear in the log.
    client.OnReceived = [&](TObject*, const AnsiString& body) {
        log.events.push_back("received " + body);
        if (body == "first")
            client.Get();  // from inside the handler, on the same connection
    };
    client.Get();
    PUMP_UNTIL(log.events.size() == 2);
    settle();
    EXPECT_EQ(log.events, (std::vector<std::string>{"received first", "received second"}));
    // One connection with two requests shows that the second Get wrote on the open connection
    // instead of making a new one.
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
        // Both pages have the same text, so the number of events tells the first from the second
        // and stops the requests after two.
        if (log.events.size() == 1)
            client.Get();
    };
    client.Get();
    PUMP_UNTIL(log.events.size() >= 2 && server.requests().size() == 2);
    settle();
    // Just one "disconnected": the Get made inside the handler gives up the first connection, so
    // only the close of the second is reported.
    EXPECT_EQ(log.events, (std::vector<std::string>{"received page", "received page", "disconnected"}));
    EXPECT_EQ(server.connections(), 2);
}

// The next page asked for from the handler (a retriever's next page or retry)
// or after it: its answer arrives alone, not behind the text of the last one,
// and in the same buffer, so that a client asking again and again fills no
// fresh memory for each page.
TEST_F(HttpClientTest, NextGetGetsItsOwnAnswerInTheSameBuffer)
{
    // Both bodies have the same length, so the second answer needs no more room than the first and
    // has no reason to move to another buffer. The different letters make any text left from the
    // first answer visible.
    const std::string first(3000, 'a');
    const std::string second(3000, 'b');
    struct Case {
        const char* what;
        bool fromHandler;
        bool keepAlive;
    } cases[] = {
        {"from the handler, kept-open connection", true, true},
        {"from the handler, new connection", true, false},
        {"after the handler", false, false},
    };
    for (const Case& c : cases) {
        const std::string headers = c.keepAlive ? "Connection: Keep-Alive\r\n" : "";
        // With keep-alive this script answers both requests. Otherwise it answers one and waits,
        // and the second request has to arrive on a new connection, which takes the second script.
        TestHttpServer server({[&](Connection& conn) {
            conn.readRequest();
            conn.send(response("200 OK", first, true, headers));
            if (c.keepAlive) {
                conn.readRequest();
                conn.send(response("200 OK", second, true));
            }
            conn.waitForClose();
        },
                               answer(response("200 OK", second))});
        // Declared after the server and so destroyed before it, which closes a connection the
        // script may still be waiting on.
        TWinSockVHttpClient http;
        http.Host = "127.0.0.1";
        http.Port = server.port();
        http.Path = "/";
        std::vector<std::string> bodies;
        std::vector<const char*> buffers;
        http.OnReceived = [&](TObject*, const AnsiString& body) {
            bodies.push_back(body);
            // Only the address is noted for the comparison below; the pointer is never read
            // through.
            buffers.push_back(body.data());
            // Without the size check the second page would ask for a third, and so on.
            if (c.fromHandler && bodies.size() == 1)
                http.Get();
        };
        http.OnError = [&](TObject*, int code) { ADD_FAILURE() << c.what << ": error " << code; };
        http.Get();
        PUMP_UNTIL(!bodies.empty());
        if (!c.fromHandler)
            http.Get();
        PUMP_UNTIL(bodies.size() == 2);
        // EXPECT_TRUE on the comparison keeps 3000 letters out of the failure message.
        EXPECT_TRUE(bodies[0] == first) << c.what;
        EXPECT_TRUE(bodies[1] == second) << c.what << ": " << bodies[1].size() << " bytes";
        EXPECT_TRUE(http.ResponseBody == second) << c.what;
        EXPECT_EQ(http.ResponseHeaders.Strings(0), "HTTP/1.0 200 OK") << c.what;
        // The count covers the whole answer, headers included, and starts again with each Get. Had
        // it gone on from the first answer, it would be about twice as large.
        EXPECT_EQ(http.ReceivedBytes(), response("200 OK", second).size()) << c.what;
        EXPECT_EQ(buffers[1], buffers[0]) << c.what;
        EXPECT_EQ(server.connections(), c.keepAlive ? 1 : 2) << c.what;
    }
}

TEST_F(HttpClientTest, KeptOpenConnectionIsNotReusedForAnotherServer)
{
    TestHttpServer first({[](Connection& c) {
        c.readRequest();
        c.send(response("200 OK", "one", true, "Connection: Keep-Alive\r\n"));
        // Keeps the first connection open, so that it is there to be reused, wrongly, when the
        // second Get is made.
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
    // The literal is split before the "A" because a hex escape takes in every hex digit that
    // follows it.
    TestHttpServer server({answer(response("200 OK", "\xA4\xA2" "A\x8E\xB1"))});
    aim(server);
    client.EucJpToShiftJis = true;
    client.Get();
    PUMP_UNTIL(!log.events.empty());
    // The handler gets converted text: the pair A4 A2 becomes 82 A0, the "A" passes unchanged and
    // the pair 8E B1 shrinks to the single byte B1.
    EXPECT_EQ(log.events[0], "received \x82\xA0" "A\xB1");
    EXPECT_EQ(client.ResponseBody, "\xA4\xA2" "A\x8E\xB1") << "kept as received";
}

TEST_F(HttpClientTest, BodyOneByteAtATime)
{
    const std::string body = "slowly, byte by byte";
    TestHttpServer server({[&](Connection& c) {
        c.readRequest();
        // Sending byte by byte can split the status line, the header names and the empty line
        // between reads. The client has to put them together again and still report the page only
        // once.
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
    // Made from the user name and the password set below, and expected right after the request
    // line, before Host.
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
    // Neither the "denied" page nor the end of the first connection is reported: to the owner the
    // challenge and its answer are one request.
    EXPECT_EQ(log.events, (std::vector<std::string>{"received welcome", "disconnected"}));
    // The challenge switched the scheme to Basic, and that stays on the client. The Get below
    // therefore sends the credentials at once, which makes three requests in all and not four.
    EXPECT_EQ(client.AuthScheme, asBasic);
    client.Get();
    // The second Get adds its own "received" and "disconnected" to the two events already logged.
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
    // An empty result means the answer is right; otherwise the text says what was wrong, and the
    // test's server sends it back as the body. The matches point into the request, so the string
    // passed in has to live until this function returns.
    std::smatch m;
    if (!std::regex_search(request, m, std::regex("^GET (\\S+) HTTP/1.0\r\nAuthorization: Digest ([^\r\n]*)\r\n")))
        return "no Authorization line right after the request line";
    std::map<std::string, std::string> p;
    const std::string params = m[2];
    // Group 3 is the text between quotes, group 2 the whole value. qop="auth" gives "auth" from
    // group 3, while nc=00000001 leaves group 3 unmatched and is taken from group 2.
    const std::regex pair("(\\w+)=(\"([^\"]*)\"|[^, ]*)");
    for (auto it = std::sregex_iterator(params.begin(), params.end(), pair); it != std::sregex_iterator(); ++it)
        p[(*it)[1]] = (*it)[3].matched ? (*it)[3].str() : (*it)[2].str();
    // Looking up a missing name in the map gives an empty string, so a parameter left out fails
    // here just like a wrong one. The uri must equal the target in the request line, query
    // included.
    if (p["username"] != "user" || p["realm"] != "test realm" || p["nonce"] != "abc123" || p["qop"] != "auth" ||
        p["algorithm"] != "MD5" || p["nc"] != "00000001" || p["uri"] != m[1].str())
        return "unexpected parameters: " + params;
    if (!std::regex_match(p["cnonce"], std::regex("[0-9a-f]{16}")))
        return "bad cnonce " + p["cnonce"];
    // The password comes from the caller and not from the request, so the server can compute with
    // the right one while the client uses a wrong one. Both hashes then go into the expected
    // response, joined by colons in the order below.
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
                // Only this second connection is checked; the first request went out without an
                // Authorization line and was answered with the challenge.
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

// Answers every request with a redirect to Location.
nettest::Script redirectTo(std::string location, std::string status = "302 Found")
{
    // The body "moved" is there to be dropped: a client that reported it as a page would fail the
    // tests that follow redirects.
    return answer(response(status, "moved", true, "Location: " + location + "\r\n"));
}

TEST_F(HttpClientTest, Failures)
{
    // Redirects to /r1, /r2, ... one more for each connection: never a loop.
    auto hops = std::make_shared<std::atomic<int>>(0);
    // A null script means that no server is started. A limit of 0 leaves the client's own
    // MaxResponseSize in place. The cases that wait for a time-out set 100 ms, so that they end
    // soon.
    struct Case {
        const char* what;
        nettest::Script script;
        const char* host;
        std::size_t limit;
        int code;
        int idleMs = 0;
    } cases[] = {
        {"refused", nullptr, "127.0.0.1", 0, ECONNREFUSED},
        {"unknown host", nullptr, "nowhere.invalid", 0, kLookupNotFound},
        {"reset in the body",
         [](Connection& c) {
             c.readRequest();
             // The first 200 bytes cannot hold a body of 1000, so the answer is still incomplete
             // when the reset comes.
             c.send(response("200 OK", std::string(1000, 'x')).substr(0, 200));
             c.reset();
         },
         "localhost", 0, ECONNRESET},
        {"past the limit",
         [](Connection& c) {
             c.readRequest();
             // Sent without a length, so the client cannot refuse it from an announced size and
             // has to count what arrives against the limit of 1000.
             c.send(response("200 OK", std::string(5000, 'x'), false));
             c.waitForClose();
         },
         "127.0.0.1", 1000, kHttpErrorResponseTooLarge},
        {"endless header block",
         [](Connection& c) {
             c.readRequest();
             // No empty line ever ends these headers, so the limit has to count header bytes as
             // well as the body.
             c.send("HTTP/1.0 200 OK\r\n" + std::string(5000, 'h'));
             c.waitForClose();
         },
         "127.0.0.1", 1000, kHttpErrorResponseTooLarge},
        {"unknown scheme",
         answer(response("401 Unauthorized", "", true, "WWW-Authenticate: Negotiate\r\n")),
         "127.0.0.1", 0, kHttpErrorAuthNotAnswered},
        {"closed without an answer", [](Connection& c) { c.readRequest(); }, "127.0.0.1", 0, kHttpErrorNoResponse},
        {"short body, clean close",
         [](Connection& c) {
             c.readRequest();
             // Cuts the answer inside its body of 100 and then closes in the ordinary way. The
             // announced length is all that shows the page is incomplete.
             c.send(response("200 OK", std::string(100, 'x')).substr(0, 60));
         },
         "127.0.0.1", 0, kHttpErrorShortBody},
        {"headers announcing a length, then the close",
         answer(response("200 OK", "", false, "Content-Length: 5\r\n")), "127.0.0.1", 0, kHttpErrorShortBody},
        {"close inside headers announcing a length", answer("HTTP/1.0 200 OK\r\nContent-Length: 5\r\n"),
         "127.0.0.1", 0, kHttpErrorShortBody},
        {"silent after the accept", [](Connection& c) { c.waitForClose(); }, "127.0.0.1", 0, kHttpErrorTimedOut,
         100},
        {"silent after the request",
         [](Connection& c) {
             c.readRequest();
             c.waitForClose();
         },
         "localhost", 0, kHttpErrorTimedOut, 100},
        {"stalled in the body",
         [](Connection& c) {
             c.readRequest();
             // The same cut as in the short body case, but the connection stays open, so only the
             // idle time-out can end the request.
             c.send(response("200 OK", std::string(100, 'x')).substr(0, 60));
             c.waitForClose();
         },
         "127.0.0.1", 0, kHttpErrorTimedOut, 100},
        {"redirect loop", redirectTo("/p"), "127.0.0.1", 0, kHttpErrorRedirect},
        {"redirect loop over two paths",
         [](Connection& c) {
             // "GET / " with its blank matches the root path only. The root leads to /b and /b
             // back to the root, so neither page redirects to itself and the loop shows only over
             // two steps.
             const bool first = c.readRequest().starts_with("GET / ");
             c.send(response("302 Found", "moved", true, first ? "Location: /b\r\n" : "Location: /\r\n"));
         },
         "127.0.0.1", 0, kHttpErrorRedirect},
        {"sixth redirect",
         [hops](Connection& c) {
             c.readRequest();
             // The target is new each time, /r1, /r2 and so on, so no address ever repeats and
             // only the limit on the number of redirects can stop the client.
             c.send(response("301 Moved Permanently", "moved", true,
                             "Location: /r" + std::to_string(++*hops) + "\r\n"));
         },
         "127.0.0.1", 0, kHttpErrorRedirect},
        {"redirect to https", redirectTo("https://127.0.0.1/"), "127.0.0.1", 0, kHttpErrorRedirect},
        {"redirect to another scheme", redirectTo("ftp://127.0.0.1/"), "127.0.0.1", 0, kHttpErrorRedirect},
        {"redirect to a bad host", redirectTo("http://bad_host/"), "127.0.0.1", 0, kHttpErrorRedirect},
        {"redirect to a bad port", redirectTo("http://127.0.0.1:70000/"), "127.0.0.1", 0, kHttpErrorRedirect},
        {"redirect without a Location", answer(response("307 Temporary Redirect", "")), "127.0.0.1", 0,
         kHttpErrorRedirect},
        {"no route to the address", nullptr, "255.255.255.255", 0, ENETUNREACH},
        {"host with a line break", nullptr, "127.0.0.1\r\nX-Injected: yes", 0, kHttpErrorBadHost},
        {"host with a blank", nullptr, "127.0.0.1 x", 0, kHttpErrorBadHost},
        {"empty host", nullptr, "", 0, kHttpErrorBadHost},
    };
    for (const Case& c : cases) {
        std::unique_ptr<TestHttpServer> server;
        // A port where nothing listens, which the "refused" case needs. Cases with a script
        // replace it by their server's port.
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
        http.IdleTimeoutMs = c.idleMs;
        http.Get();
        // Even a host name that can be refused at once must not be reported from within Get.
        // RetryFromOnErrorDoesNotNest depends on the same rule.
        EXPECT_TRUE(events.events.empty()) << c.what << ": reported inside Get";
        PUMP_UNTIL(!events.events.empty());
        // Leaves time for a second error or a late page, which the checks below would then find.
        settle();
        // Stops the test before events[0] is read from an empty vector.
        ASSERT_FALSE(events.events.empty());
        EXPECT_EQ(events.events[0], "error " + std::to_string(c.code)) << c.what;
        // Neither part of a body nor the text of a redirect may reach OnReceived when the request
        // fails. A "disconnected" next to the error is allowed.
        for (const auto& e : events.events)
            EXPECT_FALSE(e.starts_with("received")) << c.what << ": " << e;
        EXPECT_EQ(std::count_if(events.events.begin(), events.events.end(),
                                [](const std::string& e) { return e.starts_with("error"); }),
                  1)
            << c.what;
        EXPECT_FALSE(http.Connected) << c.what;
    }
    // The counter goes up once per request: the first one and five followed redirects make 6.
    // Following the sixth redirect would have made it 7.
    EXPECT_EQ(hops->load(), kMaxRedirects + 1) << "five redirects followed, the sixth refused";
}

TEST_F(HttpClientTest, GetWhileTheConnectionIsUnderWayStartsOver)
{
    // "localhost" has to be looked up first, while the numeric address can be connected to
    // directly, so the second Get interrupts the first at a different stage.
    for (const char* host : {"localhost", "127.0.0.1"}) {
        TestHttpServer server({answer(response("200 OK", "page"))});
        log.events.clear();
        aim(server, host);
        client.Get();  // its lookup or connection is dropped by the next Get
        client.Get();
        PUMP_UNTIL(log.events.size() == 2);
        settle();
        EXPECT_EQ(log.events, (std::vector<std::string>{"received page", "disconnected"})) << host;
        // The dropped Get must not have written a request. Connections are not counted here,
        // because the dropped attempt may or may not have reached the server.
        EXPECT_EQ(server.requests().size(), 1u) << host;
    }
}

TEST_F(HttpClientTest, FreedFromItsHandlerOrWithARequestOpen)
{
    TestHttpServer server({
        [](Connection& c) {
            c.readRequest();
            c.send(response("200 OK", "bye"));
            // Holds the connection open, so the client is destroyed while it is still connected.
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
    // Destroying the client also destroys the OnReceived that is running and the body the client
    // owned. The client must therefore keep both the handler and the text alive until the call
    // returns, as the line after the reset uses both.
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
    // Waits until the connection exists, so that the client is freed with a request under way and
    // not before it got that far.
    PUMP_UNTIL(server.connections() == 2);
    open.reset();
    settle();
    // The second server script never answers, and a freed client may not report, so the count
    // stays at the 1 from the first client.
    EXPECT_EQ(received, 1);
}

TEST_F(HttpClientTest, RedirectIsFollowedToThePage)
{
    struct Case {
        const char* what;
        const char* status;
        std::string location;  // %P: the second server's port
        bool toSecond;
        std::string firstLine;
        std::string hostName;
    } cases[] = {
        {"301 absolute", "301 Moved Permanently", "http://127.0.0.1:%P/new?x=1", true, "GET /new?x=1 HTTP/1.0",
         "127.0.0.1"},
        {"302 relative name", "302 Found", "next.php", false, "GET /dir/next.php HTTP/1.0", "127.0.0.1"},
        {"303 absolute path", "303 See Other", "/top?y=2", false, "GET /top?y=2 HTTP/1.0", "127.0.0.1"},
        {"307 query only", "307 Temporary Redirect", "?z=3", false, "GET /dir/a.php?z=3 HTTP/1.0", "127.0.0.1"},
        {"308 to a name", "308 Permanent Redirect", "http://localhost:%P/l", true, "GET /l HTTP/1.0", "localhost"},
    };
    for (const Case& c : cases) {
        // Created before the first server, because its port has to go into the Location that the
        // first one sends.
        TestHttpServer second({answer(response("200 OK", "second page"))});
        std::string location = c.location;
        if (const auto at = location.find("%P"); at != std::string::npos)
            location.replace(at, 2, std::to_string(second.port()));
        // The second script is used only where the Location leads back to this same server.
        TestHttpServer first({redirectTo(location, c.status), answer(response("200 OK", "first page"))});
        TWinSockVHttpClient http;
        HttpLog events;
        events.attach(http);
        http.Host = "127.0.0.1";
        http.Port = first.port();
        http.Path = "/dir/a.php";
        http.Params.Add("q=1");
        http.Get();
        // The wait asks for both events; the check on events[0] then makes sure that the page came
        // first, so a "disconnected" for the redirect's own connection ahead of it would fail.
        PUMP_UNTIL(events.has("disconnected") && events.events.size() >= 2);
        settle();
        EXPECT_EQ(events.events[0], c.toSecond ? "received second page" : "received first page") << c.what;
        EXPECT_EQ(http.Response.StatusCode, 200) << c.what;
        const TestHttpServer& target = c.toSecond ? second : first;
        const auto requests = target.requests();
        ASSERT_FALSE(requests.empty()) << c.what;
        // The owner's q=1 is not added to the new address: "/top?y=2" is requested just as the
        // Location gives it. The Host line takes its name from the redirect too, "localhost" in
        // the 308 case.
        EXPECT_EQ(requests.back(), c.firstLine + "\r\nHost: " + c.hostName + ":" + std::to_string(target.port()) +
                                       "\r\n" + kTail)
            << c.what;
        // The first 25 characters reach just past "HTTP/1", enough to show that q=1 was sent with
        // the original request.
        EXPECT_EQ(first.requests()[0].substr(0, 25), "GET /dir/a.php?q=1 HTTP/1") << c.what;
        // The owner's settings are as he left them.
        EXPECT_EQ(http.Host, "127.0.0.1") << c.what;
        EXPECT_EQ(http.Port, first.port()) << c.what;
        EXPECT_EQ(http.Path, "/dir/a.php") << c.what;
    }
}

TEST_F(HttpClientTest, RedirectChainOfTwoThenTheNextGetStartsFromTheOwnersHost)
{
    // The first script takes /hop and sends the client on to /final, which arrives on a new
    // connection and gets the second script.
    TestHttpServer second({
        redirectTo("/final"),
        answer(response("200 OK", "final page")),
    });
    TestHttpServer first({
        redirectTo("http://localhost:" + std::to_string(second.port()) + "/hop", "301 Moved Permanently"),
        answer(response("200 OK", "own page")),
    });
    aim(first);
    client.Get();
    PUMP_UNTIL(log.has("received final page"));
    EXPECT_EQ(second.requests().size(), 2u);
    // The new prefix tells the second Get's page from the first, which is already in the log.
    client.OnReceived = [&](TObject*, const AnsiString& body) { log.events.push_back("again " + body); };
    client.Get();
    PUMP_UNTIL(log.has("again own page"));
    // The second Get went back to the owner's host and port, not to the server where the redirects
    // had ended.
    EXPECT_EQ(first.requests().size(), 2u);
    EXPECT_EQ(std::count_if(log.events.begin(), log.events.end(),
                            [](const std::string& e) { return e.starts_with("error"); }),
              0);
}

TEST_F(HttpClientTest, CredentialsAreNotSentWhereARedirectLeads)
{
    TestHttpServer other({answer(response("200 OK", "elsewhere"))});
    // Leads to the same machine under another name and port, which is enough to make it a
    // different server for the credentials.
    TestHttpServer own({redirectTo("http://localhost:" + std::to_string(other.port()) + "/x")});
    aim(own);
    // Chosen in advance, so the first request carries the Authorization line without any
    // challenge. There is then something that could leak to the redirect's target.
    client.AuthScheme = asBasic;
    client.UserName = "user";
    client.Password = "pass";
    client.Get();
    PUMP_UNTIL(log.has("received elsewhere"));
    ASSERT_EQ(own.requests().size(), 1u);
    EXPECT_NE(own.requests()[0].find("Authorization: Basic"), std::string::npos);
    ASSERT_EQ(other.requests().size(), 1u);
    EXPECT_EQ(other.requests()[0].find("Authorization"), std::string::npos);
}

TEST_F(HttpClientTest, GetDuringAnOpenRequestOnAKeptOpenConnectionConnectsAnew)
{
    TestHttpServer server({
        [](Connection& c) {
            c.readRequest();
            c.send(response("200 OK", "zero", true, "Connection: Keep-Alive\r\n"));
            c.readRequest();  // the request that stays open: no answer
            // Announces 100 bytes and sends 11, so this request stays open until the client gives
            // it up.
            c.send("HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\nstart of an");
            c.waitForClose();
        },
        answer(response("200 OK", "second")),
    });
    aim(server);
    client.Get();
    PUMP_UNTIL(log.has("received zero"));
    client.Path = "/open";
    client.Get();  // written on the kept-open connection
    // The first answer had already raised the count, so this wait relies on Get setting it back to
    // 0; otherwise it would end at once, before the new answer had begun.
    PUMP_UNTIL(client.ReceivedBytes() > 0);
    client.Path = "/second";
    // The rest of the open answer could still arrive on the old connection and be taken for the
    // new page, so the client has to connect again even though the connection was kept open.
    client.Get();
    PUMP_UNTIL(log.has("received second"));
    settle();
    // Giving up the open request is silent: no error, no partial page and no "disconnected" for
    // the dropped connection.
    EXPECT_EQ(log.events, (std::vector<std::string>{"received zero", "received second", "disconnected"}));
    EXPECT_EQ(server.connections(), 2);
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_TRUE(requests[1].starts_with("GET /open ")) << requests[1];
    EXPECT_TRUE(requests[2].starts_with("GET /second ")) << requests[2];
}

TEST_F(HttpClientTest, RetryFromOnErrorDoesNotNest)
{
    // A retriever retries from its error handler; with a failure found at once
    // that must not call the handler again from inside itself.
    client.Host = "255.255.255.255";
    client.Port = 80;
    int depth = 0;
    int deepest = 0;
    int errors = 0;
    // depth counts the handler calls now running and deepest keeps the largest value. If Get
    // reported the failure directly, the four errors would run inside each other and deepest would
    // reach 4 instead of 1.
    client.OnError = [&](TObject*, int) {
        ++depth;
        deepest = std::max(deepest, depth);
        if (++errors < 4)
            client.Get();
        --depth;
    };
    client.Get();
    EXPECT_EQ(errors, 0);
    PUMP_UNTIL(errors == 4);
    EXPECT_EQ(deepest, 1);
}

TEST_F(HttpClientTest, ProgressWhileTheAnswerArrives)
{
    const std::string bytes = response("200 OK", "a body sent byte by byte");
    TestHttpServer server({[&](Connection& c) {
        c.readRequest();
        c.sendSlowly(bytes);
        c.waitForClose();
    }});
    aim(server);
    std::vector<std::size_t> seen;
    client.OnProgress = [&](TObject*) {
        // Reads the count inside the notice, so each entry is what the owner would see at that
        // moment.
        seen.push_back(client.ReceivedBytes());
        log.events.push_back("progress");
    };
    client.Get();
    PUMP_UNTIL(log.has("received a body sent byte by byte"));
    settle();
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    // Sorted and without equal neighbours means that the count grows with every notice. The number
    // of notices is left open, because one read may take in several bytes.
    EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end()) << "a notice without new bytes";
    // The last notice covers the whole answer, headers included, and comes before the page is
    // reported.
    EXPECT_EQ(seen.back(), bytes.size());
    EXPECT_EQ(client.ReceivedBytes(), bytes.size());
    EXPECT_EQ(log.events.back(), "received a body sent byte by byte") << "no progress after the page";
}

TEST_F(HttpClientTest, FreedInAnyStateReportsNothingMore)
{
    struct Case {
        const char* what;
        nettest::Script script;
        const char* host;
        // Frees the client from inside this event ("" frees it right after Get).
        const char* freeIn;
    } cases[] = {
        {"failure queued inside Get", nullptr, "bad host", ""},
        {"connect failure queued", nullptr, "255.255.255.255", ""},
        {"time-out running", [](Connection& c) { c.waitForClose(); }, "127.0.0.1", ""},
        {"from the time-out's OnError", [](Connection& c) { c.waitForClose(); }, "127.0.0.1", "error"},
        {"from OnProgress",
         [](Connection& c) {
             c.readRequest();
             c.send(response("200 OK", "page"));
         },
         "127.0.0.1", "progress"},
        {"from OnProgress of a redirect", redirectTo("/elsewhere"), "127.0.0.1", "progress"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<TestHttpServer> server;
        if (c.script)
            server = std::make_unique<TestHttpServer>(std::vector<nettest::Script>{c.script});
        auto http = std::make_unique<TWinSockVHttpClient>();
        std::vector<std::string> events;
        const std::string freeIn = c.freeIn;
        // Logs first and frees afterwards, as the reset destroys the handler that called this.
        // With an empty freeIn the prefix test is true for every event, but any logged event
        // already fails such a case.
        const auto note = [&](const std::string& e) {
            events.push_back(e);
            if (e.starts_with(freeIn))
                http.reset();
        };
        http->OnReceived = [&](TObject*, const AnsiString&) { note("received"); };
        http->OnError = [&](TObject*, int) { note("error"); };
        http->OnProgress = [&](TObject*) { note("progress"); };
        http->OnDisconnected = [&](TObject*) { note("disconnected"); };
        http->Host = c.host;
        http->Port = server ? server->port() : 80;
        http->Path = "/";
        // Short, so that the time-out cases end quickly and a timer left behind by a freed client
        // would fire within the 150 ms of pumping below.
        http->IdleTimeoutMs = 50;
        http->Get();
        if (freeIn.empty()) {
            if (server) {
                PUMP_UNTIL(server->connections() == 1);
            }
            // With no server this runs before the event loop has had a turn, so the failure queued
            // by Get is still waiting and must be dropped along with the client.
            http.reset();
        }
        PUMP_UNTIL(!http);
        testsupport::pumpFor(std::chrono::milliseconds(150));
        // Either nothing at all or just the event that freed the client: after "progress", for
        // example, neither the page nor a followed redirect may be reported.
        const std::vector<std::string> expected =
            freeIn.empty() ? std::vector<std::string>{} : std::vector<std::string>{freeIn};
        EXPECT_EQ(events, expected) << c.what;
    }
}

// Resident and peak resident size of this process, in bytes, from /proc/self/status.
std::size_t statusBytes(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    // The colon keeps a field from matching a longer name. The file gives sizes in kB: from
    // "VmRSS: 2048 kB" stoull skips the blanks, stops at the unit and returns 2048, which makes
    // 2097152 bytes.
    while (std::getline(status, line))
        if (line.starts_with(field + ":"))
            return std::stoull(line.substr(field.size() + 1)) * 1024;
    // Reached when the file cannot be read or has no such field.
    return 0;
}

TEST_F(HttpClientTest, CappedEndlessAnswerHoldsAtMostTwiceTheCapAndGivesItBack)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer keeps freed memory on purpose";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "the address sanitizer keeps freed memory on purpose";
#endif
#endif
    constexpr std::size_t kMiB = std::size_t{1} << 20;
    // Far above the margins of 8 and 16 MiB used below, so a buffer that was kept stands out from
    // the ordinary changes in memory use.
    const std::size_t cap = 48 * kMiB;
    TestHttpServer server({[](Connection& c) {
        c.readRequest();
        c.send("HTTP/1.0 200 OK\r\n\r\n");
        // Never ends by itself and has no length in its headers, so only the client's cap can stop
        // it.
        c.sendForever(std::string(64 * 1024, 'x'));
    }});
    aim(server);
    client.MaxResponseSize = cap;
    // Taken after the server has started, so that its memory is not counted as the client's.
    const std::size_t before = statusBytes("VmRSS");
    // Starts the peak count afresh (Linux 4.0 and later).
    const bool peakReset = static_cast<bool>(std::ofstream("/proc/self/clear_refs") << "5");
    client.Get();
    PUMP_UNTIL(!log.events.empty());
    EXPECT_EQ(log.events[0], "error " + std::to_string(kHttpErrorResponseTooLarge));
    const std::size_t after = statusBytes("VmRSS");
    const std::size_t peak = statusBytes("VmHWM");
    // A client still holding its full buffer after the error would be about 48 MiB above the
    // start, well over the 8 allowed.
    EXPECT_LT(after, before + 8 * kMiB) << "before " << before / kMiB << " MiB, after " << after / kMiB << " MiB";
    if (peakReset) {
        // Twice the cap, because a buffer that grows by copying holds the old and the new block at
        // the same time. With the margin that allows 2 * 48 + 16 = 112 MiB above the start.
        EXPECT_LT(peak, before + 2 * cap + 16 * kMiB)
            << "before " << before / kMiB << " MiB, peak " << peak / kMiB << " MiB";
    }
    RecordProperty("rss_before_kib", std::to_string(before / 1024));
    RecordProperty("rss_peak_kib", std::to_string(peak / 1024));
    RecordProperty("rss_after_kib", std::to_string(after / 1024));
    std::printf("resident: before %zu KiB, peak %zu KiB, after %zu KiB\n", before / 1024, peak / 1024, after / 1024);
}

TEST(HttpLocationTest, ResolvedAgainstTheRequest)
{
    // The port and the query are there to show what carries over: relative locations keep 8080,
    // while full addresses without a port get 80, and a=1 never reaches a result.
    const THttpTarget base{"site.example", 8080, "/dir/page.php?a=1"};
    struct Case {
        const char* location;
        bool followed;
        THttpTarget target;
    } cases[] = {
        {"/other?x=2", true, {"site.example", 8080, "/other?x=2"}},
        {"next.php", true, {"site.example", 8080, "/dir/next.php"}},
        {"../up.php?q", true, {"site.example", 8080, "/up.php?q"}},
        {"./same/../x", true, {"site.example", 8080, "/dir/x"}},
        {"?b=2", true, {"site.example", 8080, "/dir/page.php?b=2"}},
        {"/a/b/../../c#part", true, {"site.example", 8080, "/c"}},
        {"  /padded  ", true, {"site.example", 8080, "/padded"}},
        {"http://other.example/p?q=1", true, {"other.example", 80, "/p?q=1"}},
        {"HTTP://Other.Example:81", true, {"Other.Example", 81, "/"}},
        {"http://127.0.0.1:8000?x", true, {"127.0.0.1", 8000, "/?x"}},
        {"http://h.example:/p", true, {"h.example", 80, "/p"}},
        {"//cdn.example/x", true, {"cdn.example", 80, "/x"}},
        {"https://site.example/", false, {}},
        {"ftp://site.example/", false, {}},
        {"javascript:alert(1)", false, {}},
        {"http://user:pw@site.example/", false, {}},
        {"http://bad host/", false, {}},
        {"http://-bad.example/", false, {}},
        {"http://site.example:0/", false, {}},
        {"http://site.example:65536/", false, {}},
        {"http://site.example:8o/", false, {}},
        {"http:///nohost", false, {}},
        {"/a b", false, {}},
        {"/a\rX-Injected: 1", false, {}},
        {"/a\x7F", false, {}},
    };
    for (const Case& c : cases) {
        // Filled with recognisable values, so a refused location that still changed part of the
        // result is noticed.
        THttpTarget got{"untouched", 1, "/untouched"};
        EXPECT_EQ(ResolveLocation(c.location, base, got), c.followed) << c.location;
        // Both branches yield a THttpTarget by value, and the const reference keeps that temporary
        // alive to the end of the loop body.
        const THttpTarget& expected = c.followed ? c.target : THttpTarget{"untouched", 1, "/untouched"};
        EXPECT_EQ(got.Host, expected.Host) << c.location;
        EXPECT_EQ(got.Port, expected.Port) << c.location;
        EXPECT_EQ(got.PathAndQuery, expected.PathAndQuery) << c.location;
    }
}

}  // namespace
