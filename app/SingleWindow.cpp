#include "app/SingleWindow.h"

#include "db/FolderLib.h"
#include "messages/CommandLineMessages.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QWidget>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// What a later start sends, and what the first answers once its window is in front.
constexpr char kRaise[] = "raise\n";
constexpr char kRaised[] = "raised\n";
// How long a later start keeps trying: the first may be between taking the
// lock and listening.
constexpr int kAskForMs = 5000;

}  // namespace

TSingleWindow::TSingleWindow(AnsiString Folder) : folder_(std::move(Folder)) {}

TSingleWindow::~TSingleWindow()
{
    if (server_)
        server_->close();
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

TSingleWindow::TClaim TSingleWindow::Claim()
{
    MakeFolder(folder_);
    // A lock of the file system, not a file that names its holder: the
    // kernel lets go of it when the holder ends in any way, so a killed
    // window never blocks the next start.
    lockFd_ = ::open((folder_ + "Pemvik.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lockFd_ < 0)
        return TClaim::Unusable;
    const QString name = ServerName(folder_);
    QElapsedTimer asking;
    asking.start();
    for (;;) {
        if (::flock(lockFd_, LOCK_EX | LOCK_NB) == 0)
            return TClaim::First;
        if (errno != EWOULDBLOCK && errno != EINTR)
            return TClaim::Unusable;
        QLocalSocket socket;
        socket.connectToServer(name);
        if (socket.waitForConnected(500)) {
            socket.write(kRaise);
            socket.waitForBytesWritten(1000);
            while (socket.bytesAvailable() < static_cast<qint64>(sizeof kRaised - 1) &&
                   asking.elapsed() < kAskForMs && socket.waitForReadyRead(static_cast<int>(kAskForMs - asking.elapsed())))
                ;
            return socket.readAll().startsWith(kRaised) ? TClaim::Answered : TClaim::Silent;
        }
        if (asking.elapsed() > kAskForMs)
            return TClaim::Silent;
        QThread::msleep(50);
    }
}

bool TSingleWindow::Listen()
{
    if (lockFd_ < 0 || server_)
        return server_ != nullptr;
    const QString name = ServerName(folder_);
    // A socket left by a killed holder is ours to replace: we hold the lock.
    QLocalServer::removeServer(name);
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &TSingleWindow::answer);
    return server_->listen(name);
}

std::string TSingleWindow::AlreadyOpenText(TClaim Claim, const AnsiString& Folder)
{
    return ::AlreadyOpenText(Claim == TClaim::Answered, Folder);
}

void TSingleWindow::answer()
{
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine())
                return;
            if (socket->readLine() != QByteArray(kRaise)) {
                socket->disconnectFromServer();
                return;
            }
            ++requests_;
            if (window_) {
                if (window_->isMinimized())
                    window_->showNormal();
                window_->raise();
                window_->activateWindow();
            }
            socket->write(kRaised);
            socket->flush();
            socket->disconnectFromServer();
        });
    }
}
