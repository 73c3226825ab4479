// The HTTP client and a retriever against a real web server: Debian's lighttpd
// with mod_auth, started by the test on a free loopback port with its own
// configuration in a temporary folder, asking for Basic or Digest credentials.

#include "db/DBTvLocalArea.h"
#include "net/WinSockVHttpClient.h"
#include "platform/async/SocketLibrary.h"
#include "retrieval/GetTvLocalArea.h"
#include "retrieval/ListingHost.h"
#include "testsupport/TestSupport.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

namespace {

using namespace std::chrono_literals;

constexpr const char* kUser = "listing";
constexpr const char* kPassword = "s3cret pass";
constexpr const char* kRealm = "Pemvik listing";

// The region page, EUC-JP: one region link, "東京".
const std::string kRegionPage =
    "<HTML><BODY>\n<!-- ad banner ends -->\n"
    "<A href=\"javascript:sendUrl(0,'080')\">\xC5\xEC\xB5\xFE</A>\n</BODY></HTML>\n";
const std::string kPlainPage = "<HTML><BODY>listing page</BODY></HTML>\n";

// The first path that may be executed wins. An empty result makes the tests skip instead of fail.
std::optional<std::filesystem::path> findLighttpd()
{
    for (const char* candidate : {"/usr/sbin/lighttpd", "/usr/local/sbin/lighttpd", "/usr/bin/lighttpd"})
        if (::access(candidate, X_OK) == 0)
            return std::filesystem::path(candidate);
    return std::nullopt;
}

// A port nobody listens on at the moment.
int freePort()
{
    // The port in addr stays 0, which lets the kernel choose a free one; getsockname then tells
    // which. The result is 0 when either call fails, and the port is free again once the socket is
    // closed.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof addr;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length) == 0)
        port = ntohs(addr.sin_port);
    ::close(fd);
    return port;
}

// Tells only that somebody accepts connections on the port, not who it is, which is why the
// constructor also looks at the state of its process.
bool accepts(int Port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(Port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

// One lighttpd instance in the foreground, with its configuration, password
// file and pages in a temporary folder; stopped when the object goes.
class Lighttpd {
public:
    // Writes the pages and the password file, then starts the server. There is no exception on
    // failure: port() stays 0, and SetUp checks for that.
    Lighttpd(const std::filesystem::path& Program, const std::string& Method)
    {
        const auto www = dir_.path() / "www";
        std::filesystem::create_directories(www / "areachange");
        testsupport::writeFile(www / "page.html", kPlainPage);
        testsupport::writeFile(www / "areachange" / "areaselect.php3", kRegionPage);
        // The plain backend serves Basic and Digest alike.
        testsupport::writeFile(dir_.path() / "users", std::string(kUser) + ":" + kPassword + "\n");
        // The port is picked before the server binds it: try again should
        // another process take it in between.
        for (int attempt = 0; attempt < 5 && port_ == 0; ++attempt) {
            const int port = freePort();
            // Written anew for each attempt, since the port is part of the configuration.
            testsupport::writeFile(dir_.path() / "lighttpd.conf", config(www, port, Method));
            process_ = std::make_unique<QProcess>();
            process_->setProcessChannelMode(QProcess::ForwardedChannels);
            // With -D lighttpd stays in the foreground, so the process QProcess watches and ends
            // is the server itself.
            process_->start(QString::fromStdString(Program.string()),
                            {QStringLiteral("-D"), QStringLiteral("-f"),
                             QString::fromStdString((dir_.path() / "lighttpd.conf").string())});
            // A program that cannot be started will not start on another port either, so no
            // further attempt is made.
            if (!process_->waitForStarted(10000))
                break;
            // The wait ends when the port answers or the server has exited. If another process
            // took the port, it is that process which answers while lighttpd gives up, so the
            // state is checked once more before the port counts as ours.
            if (testsupport::pumpUntil([&] { return accepts(port) || process_->state() == QProcess::NotRunning; },
                                       20s) &&
                process_->state() == QProcess::Running)
                port_ = port;
            else
                stop();
        }
    }

    // The server is stopped before the members go, so it no longer uses the folder when dir_ is
    // destroyed.
    ~Lighttpd() { stop(); }
    Lighttpd(const Lighttpd&) = delete;
    Lighttpd& operator=(const Lighttpd&) = delete;

    int port() const { return port_; }
    std::string errorLog() const { return testsupport::readFile(dir_.path() / "error.log"); }

private:
    // The rule for "/" covers every path, so no page can be read without credentials. The server
    // listens on the loopback address alone.
    std::string config(const std::filesystem::path& Www, int Port, const std::string& Method) const
    {
        return "server.document-root = \"" + Www.string() + "\"\n" +
               "server.bind = \"127.0.0.1\"\n"
               "server.port = " + std::to_string(Port) + "\n" +
               "server.errorlog = \"" + (dir_.path() / "error.log").string() + "\"\n" +
               "server.modules = ( \"mod_auth\", \"mod_authn_file\" )\n"
               "mimetype.assign = ( \".html\" => \"text/html\" )\n"
               "auth.backend = \"plain\"\n"
               "auth.backend.plain.userfile = \"" + (dir_.path() / "users").string() + "\"\n" +
               "auth.require = ( \"/\" => ( \"method\" => \"" + Method + "\", \"realm\" => \"" + kRealm +
               "\", \"require\" => \"valid-user\" ) )\n";
    }

    // Asks the server to end and kills it if it is still there after ten seconds. Without a
    // process it does nothing, so the destructor may call it after a failed attempt.
    void stop()
    {
        if (!process_)
            return;
        if (process_->state() != QProcess::NotRunning) {
            process_->terminate();
            if (!process_->waitForFinished(10000)) {
                process_->kill();
                process_->waitForFinished(10000);
            }
        }
        process_.reset();
    }

    testsupport::TempDir dir_;
    std::unique_ptr<QProcess> process_;
    int port_ = 0;
};

struct Case {
    const char* name;
    const char* method;  // lighttpd's auth method: "basic" or "digest"
    // Digest credentials are computed over the request target, query included, so a query shows
    // whether the client signs exactly what it sends.
    bool withQuery;
    bool rightPassword;
};

std::ostream& operator<<(std::ostream& os, const Case& c)
{
    return os << c.name;
}

class RealServer : public ::testing::TestWithParam<Case> {
protected:
    static void SetUpTestSuite() { testsupport::ensureCoreApplication(); }

    // A skip or a failed assertion in here keeps the test body from running, so the tests may rely
    // on server_ and its port.
    void SetUp() override
    {
        program_ = findLighttpd();
        if (!program_)
            GTEST_SKIP() << "lighttpd is not installed (scripts/deps.sh installs it); the real-server "
                            "checks of Basic and Digest are skipped";
        server_ = std::make_unique<Lighttpd>(*program_, GetParam().method);
        ASSERT_GT(server_->port(), 0) << "lighttpd did not start; its log:\n" << (server_ ? server_->errorLog() : "");
    }

    std::optional<std::filesystem::path> program_;
    std::unique_ptr<Lighttpd> server_;
    TSocketLibrary sockets_;
};

TEST_P(RealServer, RightPasswordReadsThePageWrongOneFails)
{
    const Case& c = GetParam();
    TWinSockVHttpClient http;
    // Optionals keep "no outcome yet" apart from an empty body or an error code of 0.
    std::optional<std::string> body;
    std::optional<int> error;
    http.OnReceived = [&](TObject*, const AnsiString& Body) { body = Body; };
    http.OnError = [&](TObject*, int Code) { error = Code; };
    http.Host = "127.0.0.1";
    http.Port = server_->port();
    http.Path = "/page.html";
    if (c.withQuery) {
        // As the retrievers send them: names, digits, and values that need encoding.
        http.Params.Add("s_hiduke=20261215");
        http.Params.Add("s_jikan=0930");
        // The blanks and the ampersand must be encoded: a bare blank would end the target in the
        // request line, and a bare ampersand would start another parameter.
        http.Params.Add("genre=all & more");
    }
    http.UserName = kUser;
    http.Password = c.rightPassword ? kPassword : "wrong";
    http.Get();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return body || error; }, 30s)) << "no outcome";
    // Runs on a little longer, so that a second outcome after the first would show.
    testsupport::pumpFor(100ms);
    if (c.rightPassword) {
        EXPECT_FALSE(error) << "error " << error.value_or(0) << "\n" << http.RequestLines.Text() << "\n"
                            << http.ResponseHeaders.Text() << "\nserver log:\n" << server_->errorLog();
        EXPECT_EQ(body.value_or("(none)"), kPlainPage);
    } else {
        // The server answers a wrong password with a page of its own, which must not be handed out
        // as the body.
        EXPECT_FALSE(body) << "a wrong password read the page";
        EXPECT_EQ(error.value_or(0), kHttpErrorAuthNotAnswered);
    }
}

// The whole road: a retriever whose request carries its parameters reads the
// region page from behind the server's credentials.
TEST_P(RealServer, RegionRetrieverReadsThroughCredentials)
{
    const Case& c = GetParam();
    if (!c.withQuery)
        GTEST_SKIP() << "the retrievers always send parameters; covered by the cases with a query";
    testsupport::TempDir home;
    testsupport::EnvValue xdg("XDG_DATA_HOME", home.str());
    // Points the retriever at this server through the same setting a user would make, as
    // host:port.
    testsupport::EnvValue host(kListingHostVariable, "127.0.0.1:" + std::to_string(server_->port()));
    TGetTvLocalArea area;
    area.Client()->UserName = kUser;
    area.Client()->Password = c.rightPassword ? kPassword : "wrong";
    int complete = 0;
    int failed = 0;
    area.OnComplete = [&](TObject*) { ++complete; };
    area.OnError = [&](TObject*) { ++failed; };
    area.Start();
    // Either handler ends the wait; the counts below then tell which one ran and that it ran once.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return complete + failed > 0; }, 30s)) << "no outcome";
    testsupport::pumpFor(100ms);
    if (c.rightPassword) {
        ASSERT_EQ(complete, 1) << "server log:\n" << server_->errorLog();
        ASSERT_EQ(area.Areas()->Count(), 1);
        // The link on the page carries '080'; the record holds the code with one more zero in
        // front.
        EXPECT_EQ(area.Areas()->Items(0)->AreaStr, "0080");
        EXPECT_EQ(area.Areas()->Items(0)->Name, "\x93\x8C\x8B\x9E");  // 東京 in Shift-JIS
    } else {
        // A failed login raises OnError once and leaves the list without any region.
        EXPECT_EQ(failed, 1);
        EXPECT_EQ(complete, 0);
        EXPECT_EQ(area.Areas()->Count(), 0);
    }
}

// The eight cases are every combination of method, query and password. The names become parts of
// the test names, where gtest takes letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Lighttpd, RealServer,
    ::testing::Values(Case{"basic", "basic", false, true}, Case{"basic_query", "basic", true, true},
                      Case{"basic_wrong", "basic", false, false}, Case{"basic_query_wrong", "basic", true, false},
                      Case{"digest", "digest", false, true}, Case{"digest_query", "digest", true, true},
                      Case{"digest_wrong", "digest", false, false},
                      Case{"digest_query_wrong", "digest", true, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
