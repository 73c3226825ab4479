/*
 * Drives a TAsyncSocket over a real loopback connection and checks which notices reach its window
 * and with which error. The window procedure unpacks each message into a Notice and appends it to
 * a vector in the fixture; the tests act on the peer's end directly and pump the event loop until
 * the expected count is there. Pumping on after that gives a surplus notice time to show up. Tests
 * connect first and accept afterwards, which works because the kernel completes connections from
 * the listen backlog.
 */
#include "platform/async/AsyncSocket.h"

#include "platform/async/MessageWindow.h"
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

struct Notice {
    std::uintptr_t socket;
    int event;
    int error;
    bool operator==(const Notice&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Notice& n)
{
    return out << "{socket " << n.socket << ", event " << n.event << ", error " << n.error << "}";
}

// A listening socket on 127.0.0.1 that the test drives by hand.
class Listener {
public:
    Listener()
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // sin_port stays 0, so bind picks a free port and getsockname reads back which one it was.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), len);
        ::listen(fd_, 4);
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
    }
    ~Listener()
    {
        if (peer_ >= 0)
            ::close(peer_);
        if (fd_ >= 0)
            ::close(fd_);
    }
    std::uint16_t port() const { return port_; }
    int accept() { return peer_ = ::accept(fd_, nullptr, nullptr); }
    void closeListener()
    {
        ::close(fd_);
        // The -1 keeps the destructor from closing the descriptor a second time, when its number
        // may already belong to another socket.
        fd_ = -1;
    }
    int peer() const { return peer_; }
    void closePeer()
    {
        ::close(peer_);
        peer_ = -1;
    }

private:
    int fd_ = -1;
    int peer_ = -1;
    std::uint16_t port_ = 0;
};

class AsyncSocketTest : public ::testing::Test {
protected:
    void SetUp() override { testsupport::ensureCoreApplication(); }

    // Connects socket to port and waits for the connect notice.
    void connectTo(std::uint16_t port)
    {
        ASSERT_EQ(socket.Create(), 0);
        ASSERT_EQ(socket.AsyncSelect(&window, 0x501, FD_READ | FD_WRITE | FD_CONNECT | FD_CLOSE), 0);
        const int r = socket.Connect(htonl(INADDR_LOOPBACK), port);
        ASSERT_TRUE(r == 0 || r == EINPROGRESS) << r;
        if (r == EINPROGRESS) {
            PUMP_UNTIL(count(FD_CONNECT) == 1);
        }
    }

    int count(int event) const
    {
        int n = 0;
        for (const Notice& x : notices)
            n += x.event == event;
        return n;
    }

    // Declared before the window, and the window before the socket: destruction runs in reverse,
    // so the socket goes while its window still exists, and the procedure never outlives the
    // vector it fills.
    std::vector<Notice> notices;
    TMessageWindow window{[this](TMessage& m) {
        notices.push_back({m.WParam, NoticeEvent(m.LParam), NoticeError(m.LParam)});
    }};
    TAsyncSocket socket;
};

TEST_F(AsyncSocketTest, RefusedConnectGivesOneConnectNoticeWithTheError)
{
    Listener l;
    const std::uint16_t port = l.port();
    // Nobody listens on the port any more, so connecting to it is refused.
    l.closeListener();
    ASSERT_EQ(socket.Create(), 0);
    ASSERT_EQ(socket.AsyncSelect(&window, 0x501, 0x33), 0);
    const int r = socket.Connect(htonl(INADDR_LOOPBACK), port);
    if (r == ECONNREFUSED)
        GTEST_SKIP() << "refused at once";
    ASSERT_EQ(r, EINPROGRESS);
    PUMP_UNTIL(!notices.empty());
    testsupport::pumpFor(std::chrono::milliseconds(50));
    // Comparing the whole vector after the extra wait also rules out a second notice, such as a
    // close following the failed connect.
    EXPECT_EQ(notices, (std::vector<Notice>{{socket.Handle(), FD_CONNECT, ECONNREFUSED}}));
}

TEST_F(AsyncSocketTest, ConnectThenWriteThenReadThenOneClose)
{
    Listener l;
    connectTo(l.port());
    ASSERT_GE(l.accept(), 0);
    PUMP_UNTIL(count(FD_WRITE) == 1);
    EXPECT_EQ(count(FD_READ), 0);

    ASSERT_EQ(::send(l.peer(), "hello", 5, 0), 5);
    PUMP_UNTIL(count(FD_READ) == 1);
    // No second read notice until the data is received.
    testsupport::pumpFor(std::chrono::milliseconds(30));
    EXPECT_EQ(count(FD_READ), 1);
    char buffer[16];
    int error = 0;
    EXPECT_EQ(socket.Recv(buffer, sizeof buffer, error), 5);
    EXPECT_EQ(std::string(buffer, 5), "hello");
    // The five bytes were all there was. EWOULDBLOCK tells an empty but open connection from the 0
    // that Recv returns once the peer has closed, as below.
    EXPECT_EQ(socket.Recv(buffer, sizeof buffer, error), -1);
    EXPECT_EQ(error, EWOULDBLOCK);

    l.closePeer();
    PUMP_UNTIL(count(FD_CLOSE) == 1);
    EXPECT_EQ(socket.Recv(buffer, sizeof buffer, error), 0);
    testsupport::pumpFor(std::chrono::milliseconds(30));
    EXPECT_EQ(count(FD_CLOSE), 1);
    EXPECT_EQ(notices.back().error, 0);
}

TEST_F(AsyncSocketTest, NoNoticeAfterClose)
{
    Listener l;
    connectTo(l.port());
    ASSERT_GE(l.accept(), 0);
    ::send(l.peer(), "x", 1, 0);
    l.closePeer();
    // Unread data and the peer's close may both be waiting by now; as the loop has not run since,
    // Close must keep either from turning into a notice.
    socket.Close();
    const std::size_t before = notices.size();
    testsupport::pumpFor(std::chrono::milliseconds(50));
    EXPECT_EQ(notices.size(), before);
    EXPECT_EQ(socket.Handle(), INVALID_SOCKET_HANDLE);
}

TEST_F(AsyncSocketTest, SendThatWouldBlockGetsAWriteNoticeOnceThereIsRoom)
{
    Listener l;
    connectTo(l.port());
    ASSERT_GE(l.accept(), 0);
    PUMP_UNTIL(count(FD_WRITE) == 1);
    const std::string chunk(1 << 20, 'x');
    int error = 0;
    long sent = 0;
    // At most 64 MiB go out. The loop ends at the first send that takes less than the whole chunk,
    // which is either a partial count or -1 with EWOULDBLOCK.
    for (int i = 0; i < 64 && (sent = socket.Send(chunk.data(), chunk.size(), error)) == static_cast<long>(chunk.size()); ++i) {
    }
    ASSERT_TRUE(sent < static_cast<long>(chunk.size())) << "the peer never filled up";
    if (sent < 0) {
        EXPECT_EQ(error, EWOULDBLOCK);
    }
    // The peer drains; the socket says there is room again.
    std::vector<char> sink(1 << 20);
    // Each check takes up to 1 MiB from the peer without blocking. The first write notice came
    // with the connection, so the one awaited is the second.
    ASSERT_TRUE(testsupport::pumpUntil([&] {
        ::recv(l.peer(), sink.data(), sink.size(), MSG_DONTWAIT);
        return count(FD_WRITE) == 2;
    }));
}

TEST_F(AsyncSocketTest, HandlesAreNotReused)
{
    TAsyncSocket a, b;
    ASSERT_EQ(a.Create(), 0);
    const auto first = a.Handle();
    a.Close();
    ASSERT_EQ(b.Create(), 0);
    // POSIX hands out the lowest free descriptor, so a raw descriptor would probably repeat here.
    // A fresh number keeps a message still queued for the closed socket from being taken for one
    // of the new socket.
    EXPECT_NE(b.Handle(), first);
    EXPECT_NE(b.Handle(), INVALID_SOCKET_HANDLE);
}

}  // namespace
