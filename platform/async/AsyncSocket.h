#pragma once
// TAsyncSocket: a non-blocking IPv4 TCP socket whose state changes arrive as
// notices posted to a TMessageWindow, the way the program's network objects
// expect them:
//   FD_CONNECT  once per Connect that did not complete at once; the error part
//               carries the reason when the connection failed (ECONNREFUSED,
//               ETIMEDOUT, ENETUNREACH, ...), and nothing follows a failed one;
//   FD_WRITE    after a successful connect, and again after a Send that would
//               have blocked or took only part of the data;
//   FD_READ     whenever received data waits; after one notice the next comes
//               only once Recv has been called again (it re-arms the notice);
//   FD_CLOSE    exactly once, when the peer has closed (error 0) or reset the
//               connection (error ECONNRESET and the like);
// and no notice at all once Close has been called. Error codes are errno values.

#include <cstddef>
#include <cstdint>
#include <memory>

class TMessageWindow;

// Never reused during a run, so that a notice can always be matched to the
// socket it was meant for.
using TSocketHandle = std::uintptr_t;
constexpr TSocketHandle INVALID_SOCKET_HANDLE = 0;

constexpr int FD_READ = 1;
constexpr int FD_WRITE = 2;
constexpr int FD_CONNECT = 16;
constexpr int FD_CLOSE = 32;

class TAsyncSocket {
public:
    TAsyncSocket();
    // Closes the socket; no notice follows.
    ~TAsyncSocket();
    TAsyncSocket(const TAsyncSocket&) = delete;
    TAsyncSocket& operator=(const TAsyncSocket&) = delete;

    // Creates the internet stream socket: 0, or the errno of the failure.
    int Create();
    bool IsOpen() const { return fd_ >= 0; }
    // INVALID_SOCKET_HANDLE while no socket exists.
    TSocketHandle Handle() const { return handle_; }

    // Asks for the notices of the events in Mask (FD_* bits), posted to Window
    // as message Msg with WParam = Handle() and LParam = MakeNoticeParam(event,
    // error). Window must outlive the socket. 0, or EBADF without a socket.
    int AsyncSelect(TMessageWindow* Window, unsigned Msg, int Mask);

    // Address in network byte order, Port in host order. 0: connected at once
    // (no FD_CONNECT follows); EINPROGRESS: FD_CONNECT follows; anything else is
    // the errno of the failure.
    int Connect(std::uint32_t Address, std::uint16_t Port);

    // Bytes taken, or -1 with Error set (EWOULDBLOCK when nothing could be taken).
    long Send(const char* Data, std::size_t Size, int& Error);
    // Bytes read, 0 when the peer has closed, or -1 with Error set
    // (EWOULDBLOCK when nothing waits).
    long Recv(char* Buffer, std::size_t Size, int& Error);

    void Close();

private:
    class Watcher;
    friend class Watcher;
    void readable();
    void writable();
    void post(int event, int error);

    int fd_ = -1;
    TSocketHandle handle_ = INVALID_SOCKET_HANDLE;
    TMessageWindow* window_ = nullptr;
    unsigned msg_ = 0;
    int mask_ = 0;
    enum class State { Idle, Connecting, Connected, Closed } state_ = State::Idle;
    std::unique_ptr<Watcher> watcher_;
};
