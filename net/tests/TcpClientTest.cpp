/*
 * Runs the host lookup and the TCP client against real lookups and a TestHttpServer, and checks
 * which events they raise and in what order. LookupLog and TcpLog hook the event handlers and note
 * each event as a short text. A test starts an operation and pumps the event loop until the
 * expected event appears. Many then pump a little longer, because a wrong extra event would only
 * show up later.
 */
#include "net/WinSockVGet.h"
#include "net/WinSockVTcpClient.h"
#include "net/tests/support/TestHttpServer.h"
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <atomic>
#include <cerrno>
#include <memory>
#include <string>
#include <vector>

using nettest::Connection;
using nettest::TestHttpServer;

namespace {

// The library member is built with the fixture, before SetUp, and destroyed after the test body.
// It therefore outlives the clients and lookups that a test declares as locals.
class NetFixture : public ::testing::Test {
protected:
    void SetUp() override { testsupport::ensureCoreApplication(); }
    TSocketLibrary library;
};

// Everything a lookup object reports, in order.
struct LookupLog {
    std::vector<std::string> events;
    // In network byte order, as the comparison with htonl shows. It stays 0 until a lookup
    // succeeds.
    std::uint32_t address = 0;
    std::vector<std::string> aliases;

    // The handlers hold a pointer to this log, so it must neither move nor go away while the
    // lookup can still report.
    void attach(TWinSockVGetHost& lookup)
    {
        lookup.OnResolved = [this](TObject*, std::uint32_t a, const AnsiString& name, const TStringList& list) {
            events.push_back("resolved " + name);
            address = a;
            aliases.clear();
            for (int i = 0; i < list.Count(); ++i)
                aliases.push_back(list.Strings(i));
        };
        lookup.OnError = [this](TObject*, int code) { events.push_back("error " + std::to_string(code)); };
    }
};

using HostLookupTest = NetFixture;

TEST_F(HostLookupTest, NamesAndDottedAddresses)
{
    // The top-level name .invalid is reserved and never resolves, which makes that row a
    // dependable failure.
    struct Case {
        const char* name;
        const char* event;
    } cases[] = {
        {"localhost", "resolved localhost"},
        {"127.0.0.1", "resolved localhost"},  // by address, found in /etc/hosts
        {"nowhere.invalid", "error 20004"},
        {"", "error 20008"},  // refused before it starts, still reported
    };
    for (const Case& c : cases) {
        TWinSockVGetHost lookup;
        LookupLog log;
        log.attach(lookup);
        lookup.Lookup(c.name);
        PUMP_UNTIL(!log.events.empty());
        // A second report for the same lookup would arrive in this time and break the comparison
        // below.
        testsupport::pumpFor(std::chrono::milliseconds(20));
        EXPECT_EQ(log.events, std::vector<std::string>{c.event}) << c.name;
        if (std::string(c.event).starts_with("resolved")) {
            EXPECT_EQ(log.address, htonl(INADDR_LOOPBACK)) << c.name;
        }
    }
}

TEST_F(HostLookupTest, OnlyTheLatestLookupReportsAndCancelSilences)
{
    TWinSockVGetHost lookup;
    LookupLog log;
    log.attach(lookup);
    // The second Lookup replaces the first, whose error must then never be reported.
    lookup.Lookup("nowhere.invalid");
    lookup.Lookup("localhost");
    PUMP_UNTIL(!log.events.empty());
    testsupport::pumpFor(std::chrono::milliseconds(30));
    EXPECT_EQ(log.events, std::vector<std::string>{"resolved localhost"});
    EXPECT_TRUE(log.aliases.empty());

    log.events.clear();
    lookup.Lookup("localhost");
    lookup.Cancel();
    // Cancel takes effect at once, before the event loop runs again.
    EXPECT_FALSE(lookup.Busy());
    testsupport::pumpFor(std::chrono::milliseconds(50));
    EXPECT_TRUE(log.events.empty());

    // Destroying the object with a lookup pending must silence it just as Cancel does.
    auto doomed = std::make_unique<TWinSockVGetHost>();
    log.attach(*doomed);
    doomed->Lookup("localhost");
    doomed.reset();
    testsupport::pumpFor(std::chrono::milliseconds(50));
    EXPECT_TRUE(log.events.empty());
}

// Everything a TCP client reports, in order.
struct TcpLog {
    std::vector<std::string> events;
    // A test may replace single handlers afterwards. The new handler must then add its own entry,
    // or the log lacks that event.
    void attach(TWinSockVClient& c)
    {
        c.OnConnect = [this](TObject*) { events.push_back("connect"); };
        c.OnDisconnect = [this](TObject*) { events.push_back("disconnect"); };
        c.OnRead = [this](TObject*) { events.push_back("read"); };
        c.OnWrite = [this](TObject*) { events.push_back("write"); };
        c.OnError = [this](TObject*, int code) { events.push_back("error " + std::to_string(code)); };
    }
    // For events whose number is not fixed, such as reads and writes, where comparing the whole
    // log would be too strict.
    int count(const std::string& e) const { return static_cast<int>(std::count(events.begin(), events.end(), e)); }
};

using TcpClientTest = NetFixture;

TEST_F(TcpClientTest, RefusedConnectionOnADottedHost)
{
    TWinSockVClient client;
    TcpLog log;
    log.attach(client);
    client.Host = "127.0.0.1";
    client.Port = TestHttpServer::closedPort();
    client.Open();
    PUMP_UNTIL(!log.events.empty());
    testsupport::pumpFor(std::chrono::milliseconds(20));
    // The whole log is compared: a refused connection raises one error and neither connect nor
    // disconnect.
    EXPECT_EQ(log.events, std::vector<std::string>{"error " + std::to_string(ECONNREFUSED)});
    EXPECT_FALSE(client.Resolved) << "a dotted host needs no lookup";
}

TEST_F(TcpClientTest, FailureFoundInsideOpenIsReportedFromTheEventLoop)
{
    // A broadcast or multicast address: connect() fails at once (ENETUNREACH).
    for (const char* host : {"255.255.255.255", "224.0.0.1"}) {
        TWinSockVClient client;
        TcpLog log;
        log.attach(client);
        client.Host = host;
        client.Port = 80;
        client.Open();
        EXPECT_TRUE(log.events.empty()) << host << ": reported inside Open";
        PUMP_UNTIL(!log.events.empty());
        testsupport::pumpFor(std::chrono::milliseconds(20));
        EXPECT_EQ(log.events, std::vector<std::string>{"error " + std::to_string(ENETUNREACH)}) << host;

        // Not for an Open that was closed or started over before the event loop came back.
        log.events.clear();
        // Both calls of Open fail at once, but only the second may report. If Close did not drop
        // the first report, the log would hold two errors.
        client.Open();
        client.Close();
        client.Open();
        PUMP_UNTIL(!log.events.empty());
        testsupport::pumpFor(std::chrono::milliseconds(20));
        EXPECT_EQ(log.events, std::vector<std::string>{"error " + std::to_string(ENETUNREACH)}) << host;
    }
}

TEST_F(TcpClientTest, SecondOpenUsesTheRememberedAddress)
{
    // The server keeps the connection until the client ends it, so no disconnect from its side
    // disturbs the log.
    TestHttpServer server({[](Connection& c) { c.waitForClose(); }});
    TWinSockVClient client;
    TcpLog log;
    log.attach(client);
    client.Host = "localhost";
    client.Port = server.port();
    client.Open();
    PUMP_UNTIL(log.count("connect") == 1);
    EXPECT_TRUE(client.Resolved);
    // Another name now: the first address found is used without a lookup.
    client.Host = "nowhere.invalid";
    // There is no Close before this: Open on a connected client starts a new connection.
    client.Open();
    PUMP_UNTIL(log.count("connect") == 2);
    EXPECT_EQ(log.count("error " + std::to_string(kLookupNotFound)), 0);
    // Confirms from the server's side that the second connect reached the same server, although
    // the host name had changed.
    PUMP_UNTIL(server.connections() == 2);
}

TEST_F(TcpClientTest, WritesJoinedInOneSendThenWriteNoticeRaisesOnWrite)
{
    TestHttpServer server({[](Connection& c) {
        c.readRequest();
        c.waitForClose();
    }});
    TWinSockVClient client;
    TcpLog log;
    log.attach(client);
    // Replaces the handler set by attach, so it logs "connect" itself. The two writes must reach
    // the server as one unbroken request.
    client.OnConnect = [&](TObject*) {
        log.events.push_back("connect");
        client.Write("GET / HTTP/1.0\r\n");
        client.Write("\r\n");
    };
    client.Host = "127.0.0.1";
    client.Port = server.port();
    client.Open();
    PUMP_UNTIL(server.requests().size() == 1);
    EXPECT_EQ(server.requests()[0], "GET / HTTP/1.0\r\n\r\n");
    PUMP_UNTIL(log.count("write") >= 1);
    EXPECT_EQ(client.SendQueue.Count(), 0);
}

TEST_F(TcpClientTest, TextTheConnectionCannotTakeAtOnceIsSentLater)
{
    // 16 << 20 is 16,777,216 bytes, meant to be more than the connection takes while the server
    // reads nothing. The repeating alphabet makes text that arrives out of order likely to differ.
    std::string big(16 << 20, '\0');
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>('a' + i % 26);
    std::string got;
    // Set only after got is complete. The test reads got once it has seen true here, so the two
    // sides do not touch the string at the same time.
    std::atomic<bool> done = false;
    TestHttpServer server({[&](Connection& c) {
        c.waitForRelease();  // reads nothing until the client's buffers are full
        got = c.readBytes(big.size());
        done = true;
    }});
    TWinSockVClient client;
    TcpLog log;
    log.attach(client);
    client.OnConnect = [&](TObject*) { client.Write(big); };
    client.Host = "127.0.0.1";
    client.Port = server.port();
    client.Open();
    // The send took only part: the rest waits in the queue.
    PUMP_UNTIL(client.SendQueue.Count() == 1 && client.SendQueue.Strings(0).size() < big.size());
    // Released only after a partly sent text was seen in the queue. Any earlier, the server could
    // drain the connection and the waiting case might never occur.
    server.release();
    PUMP_UNTIL(done.load());
    // Compares with == inside EXPECT_TRUE, so that a failure prints the sizes and not two texts of
    // 16 MB.
    EXPECT_TRUE(got == big) << "received " << got.size() << " of " << big.size() << " bytes, or not in order";
    EXPECT_EQ(client.SendQueue.Count(), 0);
    EXPECT_EQ(log.count("error 0"), 0);
}

TEST_F(TcpClientTest, LargeReplyComesInPiecesThenOneDisconnect)
{
    // At least 3 * 8192 + 100 = 24,676 bytes of counted numbers, so a lost or swapped piece
    // changes the text.
    std::string big;
    for (int i = 0; big.size() < 3 * 8192 + 100; ++i)
        big += std::to_string(i) + ",";
    TestHttpServer server({[&](Connection& c) { c.send(big); }});
    TWinSockVClient client;
    TcpLog log;
    log.attach(client);
    std::string received;
    std::size_t largestPiece = 0;
    client.OnRead = [&](TObject*) {
        log.events.push_back("read");
        // The pieces are measured before ReadText, which joins them and leaves the queue empty.
        for (int i = 0; i < client.ReceiveQueue.Count(); ++i)
            largestPiece = std::max(largestPiece, client.ReceiveQueue.Strings(i).size());
        received += client.ReadText();
        EXPECT_EQ(client.ReceiveQueue.Count(), 0);
    };
    client.Host = "127.0.0.1";
    client.Port = server.port();
    client.Open();
    PUMP_UNTIL(log.count("disconnect") == 1);
    testsupport::pumpFor(std::chrono::milliseconds(30));
    EXPECT_EQ(received, big);
    EXPECT_LE(largestPiece, TWinSockVClient::ReceiveSize);
    EXPECT_EQ(log.count("disconnect"), 1);
    // Disconnect comes last, so the data that arrived before the server closed has already been
    // handed over.
    EXPECT_EQ(log.events.back(), "disconnect");
    EXPECT_EQ(log.count("error 0"), 0);
}

TEST_F(TcpClientTest, NothingAfterClose)
{
    TestHttpServer server({[](Connection& c) { c.send("data"); }});
    TWinSockVClient client;
    TcpLog log;
    log.attach(client);
    client.Host = "127.0.0.1";
    client.Port = server.port();
    client.Open();
    PUMP_UNTIL(log.count("connect") == 1);
    client.Write("late");  // its write notice names the socket closed below
    client.Close();
    // Taken after Close and compared as a whole, because a read may or may not have been logged
    // before the client closed.
    const auto before = log.events;
    testsupport::pumpFor(std::chrono::milliseconds(50));
    EXPECT_EQ(log.events, before) << "the data and the close of the server must not be reported";
}

TEST_F(TcpClientTest, FreedFromItsOwnEvent)
{
    TestHttpServer server({[](Connection& c) { c.send("data"); }});
    // Held by pointer so that the handler can destroy the client while its own event is being
    // raised.
    auto client = std::make_unique<TWinSockVClient>();
    int reads = 0;
    client->OnRead = [&](TObject*) {
        ++reads;
        // Must stay the last statement: it destroys the client that this handler belongs to.
        client.reset();
    };
    client->Host = "127.0.0.1";
    client->Port = server.port();
    client->Open();
    PUMP_UNTIL(!client);
    // Gives the server's close time to arrive. Nothing may be raised for the freed client, so the
    // count stays at 1.
    testsupport::pumpFor(std::chrono::milliseconds(30));
    EXPECT_EQ(reads, 1);
}

}  // namespace
