#include "app/SingleWindow.h"

#include "db/FolderLib.h"
#include "messages/CommandLineMessages.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QThread>
#include <QWidget>

#include <cerrno>
#include <cstring>
#include <memory>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// What a later start sends, and what the first answers once its window is in front.
constexpr char kRaise[] = "raise\n";
constexpr char kRaised[] = "raised\n";
// How long a later start keeps trying: the first may be between taking the
// lock and listening.
constexpr int kAskForMs = 5000;

// The address of Path; false when it is too long for one.
bool socketAddress(const std::string& Path, sockaddr_un& Address)
{
    std::memset(&Address, 0, sizeof Address);
    Address.sun_family = AF_UNIX;
    if (Path.empty() || Path.size() >= sizeof Address.sun_path)
        return false;
    std::memcpy(Address.sun_path, Path.c_str(), Path.size() + 1);
    return true;
}

// A new socket that never waits, and the address of Path in Address; -1
// when either cannot be had.
int newSocket(const std::string& Path, sockaddr_un& Address)
{
    if (!socketAddress(Path, Address))
        return -1;
    return ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
}

// Writes all of Text to the socket Fd, which may refuse to wait.
bool writeAll(int Fd, const char* Text, std::size_t Size)
{
    while (Size > 0) {
        const ssize_t n = ::send(Fd, Text, Size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p{Fd, POLLOUT, 0};
            if (::poll(&p, 1, 1000) <= 0)
                return false;
            continue;
        }
        if (n <= 0)
            return false;
        Text += n;
        Size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Asks the holder listening at Path to come to the front. Connected tells
// whether anybody listened; the result whether the holder said it did.
bool askHolder(const std::string& Path, const QElapsedTimer& Asking, bool& Connected)
{
    Connected = false;
    sockaddr_un address;
    // Never blocks: a holder too busy to take the call is asked again.
    const int fd = newSocket(Path, address);
    if (fd < 0)
        return false;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return false;
    }
    Connected = true;
    std::string heard;
    if (writeAll(fd, kRaise, sizeof kRaise - 1)) {
        while (heard.size() < sizeof kRaised - 1 && Asking.elapsed() < kAskForMs) {
            pollfd p{fd, POLLIN, 0};
            const int ready = ::poll(&p, 1, static_cast<int>(kAskForMs - Asking.elapsed()));
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready <= 0)
                break;
            char buffer[64];
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
                continue;
            if (n <= 0)
                break;
            heard.append(buffer, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    return heard.compare(0, sizeof kRaised - 1, kRaised) == 0;
}

}  // namespace

TSingleWindow::TSingleWindow(AnsiString Folder) : folder_(std::move(Folder)) {}

TSingleWindow::~TSingleWindow()
{
    if (serverFd_ >= 0) {
        delete server_;
        ::close(serverFd_);
        ::unlink(socketPath_.c_str());
    }
    if (lockFd_ >= 0)
        ::close(lockFd_);  // lets go of the lock
}

QString TSingleWindow::ServerName(const AnsiString& Folder)
{
    // Socket paths are short; the folder's may not be. The user's id keeps
    // two users of one folder name apart.
    const QByteArray hash =
        QCryptographicHash::hash(QByteArray(Folder.data(), static_cast<qsizetype>(Folder.size())),
                                 QCryptographicHash::Sha256)
            .toHex()
            .left(24);
    return QStringLiteral("pemvik-%1-%2").arg(static_cast<qulonglong>(::getuid())).arg(QString::fromLatin1(hash));
}

std::string TSingleWindow::SocketPath(const AnsiString& Folder)
{
    return QDir(QDir::tempPath()).filePath(ServerName(Folder)).toStdString();
}

TSingleWindow::TClaim TSingleWindow::Claim()
{
    MakeFolder(folder_);
    // A lock of the file system, not a file that names its holder: the
    // kernel lets go of it when the holder ends in any way, so a killed
    // window never blocks the next start.
    lockFd_ = ::open((folder_ + "Pemvik.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lockFd_ < 0)
        return TClaim::Unusable;
    socketPath_ = SocketPath(folder_);
    QElapsedTimer asking;
    asking.start();
    for (;;) {
        if (::flock(lockFd_, LOCK_EX | LOCK_NB) == 0)
            return TClaim::First;
        if (errno != EWOULDBLOCK && errno != EINTR)
            return TClaim::Unusable;
        bool connected = false;
        const bool raised = askHolder(socketPath_, asking, connected);
        if (connected)
            return raised ? TClaim::Answered : TClaim::Silent;
        if (asking.elapsed() > kAskForMs)
            return TClaim::Silent;
        QThread::msleep(50);
    }
}

bool TSingleWindow::Listen()
{
    if (lockFd_ < 0 || serverFd_ >= 0)
        return serverFd_ >= 0;
    sockaddr_un address;
    const int fd = newSocket(socketPath_, address);
    if (fd < 0)
        return false;
    // Only this user may ask: the socket is made with these rights.
    ::fchmod(fd, S_IRUSR | S_IWUSR);
    // A socket left by a killed holder is ours to replace: we hold the lock.
    ::unlink(socketPath_.c_str());
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 8) != 0) {
        ::close(fd);
        return false;
    }
    serverFd_ = fd;
    server_ = new QSocketNotifier(static_cast<qintptr>(fd), QSocketNotifier::Read, this);
    connect(server_, &QSocketNotifier::activated, this, &TSingleWindow::answer);
    return true;
}

std::string TSingleWindow::AlreadyOpenText(TClaim Claim, const AnsiString& Folder)
{
    return ::AlreadyOpenText(Claim == TClaim::Answered, Folder);
}

void TSingleWindow::answer()
{
    for (;;) {
        const int fd = ::accept4(serverFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR)
                continue;
            return;  // none waiting
        }
        // One line from the caller, then this side hangs up.
        // The connection lives as long as its notifier, a child of this object.
        auto* notifier = new QSocketNotifier(static_cast<qintptr>(fd), QSocketNotifier::Read, this);
        connect(notifier, &QObject::destroyed, [fd] { ::close(fd); });
        auto line = std::make_shared<std::string>();
        const auto hangUp = [notifier] {
            notifier->setEnabled(false);
            notifier->deleteLater();
        };
        connect(notifier, &QSocketNotifier::activated, this, [this, fd, line, hangUp] {
            char buffer[64];
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
                return;
            if (n <= 0) {
                hangUp();
                return;
            }
            line->append(buffer, static_cast<std::size_t>(n));
            const auto end = line->find('\n');
            if (end == std::string::npos) {
                if (line->size() > 64)
                    hangUp();
                return;
            }
            if (line->substr(0, end + 1) != kRaise) {
                hangUp();
                return;
            }
            ++requests_;
            if (window_) {
                if (window_->isMinimized())
                    window_->showNormal();
                window_->raise();
                window_->activateWindow();
            }
            writeAll(fd, kRaised, sizeof kRaised - 1);
            hangUp();
        });
    }
}
