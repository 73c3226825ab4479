/*
 * Turns readiness of a non-blocking socket into window notices through the Qt event loop. Socket
 * notifiers call readable() and writable(), which work out what happened, move the state on and
 * queue a notice with post(); the watcher later hands it to the window. A notifier is switched off
 * when it fires and on again only when the caller's next step needs it, so a condition that
 * persists does not flood the loop. The usual order is Create, AsyncSelect, Connect, then Send and
 * Recv as notices arrive.
 */
#include "platform/async/AsyncSocket.h"

#include "platform/async/MessageWindow.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QSocketNotifier>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const QEvent::Type kNoticeEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

class SocketNoticeEvent : public QEvent {
public:
    explicit SocketNoticeEvent(std::intptr_t param) : QEvent(kNoticeEvent), param_(param) {}
    std::intptr_t param_;
};

TSocketHandle nextHandle()
{
    static TSocketHandle last = INVALID_SOCKET_HANDLE;
    // Counts up before returning, so the first handle is 1 and 0 stays free for
    // INVALID_SOCKET_HANDLE.
    return ++last;
}

}  // namespace

// Watches the descriptor and holds the notices on their way to the window.
// Deleting it on Close drops the notices still queued, so a closed socket
// reports nothing more.
class TAsyncSocket::Watcher : public QObject {
public:
    Watcher(TAsyncSocket* socket, int fd)
        : socket_(socket), read_(new QSocketNotifier(fd, QSocketNotifier::Read, this)),
          write_(new QSocketNotifier(fd, QSocketNotifier::Write, this))
    {
        // A QSocketNotifier starts enabled; both stay off until Connect gives them something to
        // report.
        read_->setEnabled(false);
        write_->setEnabled(false);
        QObject::connect(read_, &QSocketNotifier::activated, this, [this] { socket_->readable(); });
        QObject::connect(write_, &QSocketNotifier::activated, this, [this] { socket_->writable(); });
    }

    bool event(QEvent* e) override
    {
        if (e->type() != kNoticeEvent)
            return QObject::event(e);
        // The window's owner may close the socket, and so delete this watcher,
        // from inside the call; nothing here is touched after it.
        socket_->window_->Send(socket_->msg_, socket_->handle_, static_cast<SocketNoticeEvent*>(e)->param_);
        return true;
    }

    TAsyncSocket* socket_;
    QSocketNotifier* read_;
    QSocketNotifier* write_;
};

TAsyncSocket::TAsyncSocket() = default;

TAsyncSocket::~TAsyncSocket()
{
    Close();
}

int TAsyncSocket::Create()
{
    // Drops any earlier socket with its watcher and window, so AsyncSelect has to be called again
    // after each Create.
    Close();
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd_ < 0)
        return errno;
    handle_ = nextHandle();
    state_ = State::Idle;
    return 0;
}

// Must come before Connect, which arms the notifiers only if the watcher exists. A later call
// replaces the window, message and mask but keeps the watcher.
int TAsyncSocket::AsyncSelect(TMessageWindow* Window, unsigned Msg, int Mask)
{
    if (fd_ < 0)
        return EBADF;
    window_ = Window;
    msg_ = Msg;
    mask_ = Mask;
    if (!watcher_)
        watcher_ = std::make_unique<Watcher>(this, fd_);
    return 0;
}

int TAsyncSocket::Connect(std::uint32_t Address, std::uint16_t Port)
{
    if (fd_ < 0)
        return EBADF;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(Port);
    address.sin_addr.s_addr = Address;
    if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        state_ = State::Connected;
        if (watcher_) {
            watcher_->read_->setEnabled(true);
            post(FD_WRITE, 0);
        }
        return 0;
    }
    // Saved at once, because later calls may overwrite errno.
    const int error = errno;
    if (error == EINPROGRESS) {
        // The socket becomes writable when the attempt ends, whether it succeeded or failed;
        // writable() then tells which.
        state_ = State::Connecting;
        if (watcher_)
            watcher_->write_->setEnabled(true);
    }
    return error;
}

long TAsyncSocket::Send(const char* Data, std::size_t Size, int& Error)
{
    const ssize_t sent = ::send(fd_, Data, Size, MSG_NOSIGNAL);
    if (sent < 0) {
        Error = errno;
        if (Error == EAGAIN)
            Error = EWOULDBLOCK;
    }
    // Ask for a write notice when the rest has to wait for room.
    if (((sent < 0 && Error == EWOULDBLOCK) || (sent >= 0 && static_cast<std::size_t>(sent) < Size)) && watcher_ &&
        state_ == State::Connected)
        watcher_->write_->setEnabled(true);
    // If 600 of 1000 bytes were taken, the write notifier is now on and FD_WRITE will tell the
    // caller to send the other 400. A complete send arms nothing.
    return static_cast<long>(sent);
}

long TAsyncSocket::Recv(char* Buffer, std::size_t Size, int& Error)
{
    const ssize_t got = ::recv(fd_, Buffer, Size, 0);
    if (got < 0) {
        Error = errno;
        if (Error == EAGAIN)
            Error = EWOULDBLOCK;
    }
    // Re-armed whatever the result: bytes left unread make the notifier fire again, and so does an
    // end of stream. After FD_CLOSE the state keeps it off, so that notice is not repeated.
    if (watcher_ && state_ == State::Connected)
        watcher_->read_->setEnabled(true);
    return static_cast<long>(got);
}

void TAsyncSocket::Close()
{
    // The notifiers go before the descriptor is closed, since the system may hand the same number
    // to another socket.
    watcher_.reset();
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    handle_ = INVALID_SOCKET_HANDLE;
    window_ = nullptr;
    state_ = State::Idle;
}

void TAsyncSocket::readable()
{
    watcher_->read_->setEnabled(false);
    char probe;
    // Peeking leaves the byte for Recv. Data still queued ahead of the peer's close is seen first,
    // so FD_CLOSE comes only after it has been read.
    const ssize_t got = ::recv(fd_, &probe, 1, MSG_PEEK);
    if (got > 0) {
        post(FD_READ, 0);
        return;
    }
    const int error = got < 0 ? errno : 0;
    // Nothing was there after all; the notifier goes back on because no notice goes out that would
    // lead to a Recv.
    if (got < 0 && (error == EAGAIN || error == EWOULDBLOCK || error == EINTR)) {
        watcher_->read_->setEnabled(true);
        return;
    }
    // End of stream or a reset: the one close notice; nothing is watched after it.
    state_ = State::Closed;
    watcher_->write_->setEnabled(false);
    post(FD_CLOSE, error);
}

void TAsyncSocket::writable()
{
    // A socket with free send room stays writable, so leaving this on would fire on each turn of
    // the event loop.
    watcher_->write_->setEnabled(false);
    if (state_ == State::Connecting) {
        int error = 0;
        socklen_t length = sizeof error;
        // SO_ERROR holds the outcome of the connect: 0 for success, otherwise the errno to report.
        if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
            error = errno;
        if (error != 0) {
            state_ = State::Closed;
            post(FD_CONNECT, error);
            return;
        }
        state_ = State::Connected;
        watcher_->read_->setEnabled(true);
        post(FD_CONNECT, 0);
        post(FD_WRITE, 0);
        return;
    }
    if (state_ == State::Connected)
        post(FD_WRITE, 0);
}

void TAsyncSocket::post(int event, int error)
{
    // Events outside the mask are dropped here, after the state has already moved on. Queuing
    // instead of calling means the owner is not re-entered from its own Connect.
    if (watcher_ && window_ && (mask_ & event))
        QCoreApplication::postEvent(watcher_.get(), new SocketNoticeEvent(MakeNoticeParam(event, error)));
}
