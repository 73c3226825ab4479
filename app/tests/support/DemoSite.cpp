/*
 * Runs the Python demo site as a child process and talks to it over loopback. The constructor
 * learns the port from the child's standard output, and the statistics and control calls go
 * through get(), a small blocking HTTP client. dump() needs no running site: it starts the script
 * separately and collects what it prints. The destructor ends the child by closing its standard
 * input.
 */
#include "app/tests/support/DemoSite.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <stdexcept>

namespace {

QString scriptPath()
{
    return QString::fromUtf8(PEMVIK_SOURCE_DIR "/tools/demosite/demosite.py");
}

}  // namespace

DemoSite::DemoSite(const std::vector<std::string>& options)
{
    // Port 0 lets the system pick a free port, so parallel runs do not collide. --exit-on-eof is
    // what the destructor relies on when it closes the child's input.
    QStringList args{scriptPath(), QStringLiteral("--port"), QStringLiteral("0"),
                     QStringLiteral("--exit-on-eof")};
    for (const std::string& o : options)
        args << QString::fromStdString(o);
    process_ = new QProcess;
    // Errors go straight to the test's own error stream, leaving standard output for the port
    // line.
    process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_->start(QStringLiteral("python3"), args);
    QByteArray line;
    // The line may come in pieces, such as "41" and then "873\n". The loop ends at the newline, or
    // when 15 seconds bring nothing more or the child has gone.
    while (!line.contains('\n') && process_->waitForReadyRead(15000))
        line += process_->readAllStandardOutput();
    bool ok = false;
    port_ = QString::fromLatin1(line).trimmed().toInt(&ok);
    if (!ok || port_ <= 0) {
        // A constructor that throws gets no destructor call, so the process is deleted here.
        delete process_;
        throw std::runtime_error("the demo listing site did not start");
    }
}

DemoSite::~DemoSite()
{
    // The site stops when its standard input ends; terminate in case it does not.
    process_->closeWriteChannel();
    if (!process_->waitForFinished(5000)) {
        process_->terminate();
        process_->waitForFinished(5000);
    }
    delete process_;
}

std::string DemoSite::host() const
{
    return "127.0.0.1:" + std::to_string(port_);
}

std::string DemoSite::get(const std::string& path) const
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        throw std::runtime_error("socket failed");
    // Makes recv give up after ten silent seconds instead of blocking the test.
    timeval limit{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port_));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string answer;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
        // With HTTP/1.0 and no keep-alive the end of the connection marks the end of the body, so
        // reading until recv returns 0 is enough.
        const std::string request = "GET " + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
        // MSG_NOSIGNAL turns a connection closed by the site into a failed send; SIGPIPE would end
        // the test program.
        if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
            char buffer[4096];
            ssize_t n;
            while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0)
                answer.append(buffer, static_cast<size_t>(n));
        }
    }
    ::close(fd);
    // A failed connect or send leaves answer empty and is caught here too. In "HTTP/1.1 200 OK"
    // position 7 is the minor version, which is not compared, and " 200" starts at 8.
    const auto bodyAt = answer.find("\r\n\r\n");
    if (answer.compare(0, 7, "HTTP/1.") != 0 || answer.compare(8, 4, " 200") != 0 || bodyAt == std::string::npos)
        throw std::runtime_error("demo site control request failed: " + path);
    return answer.substr(bodyAt + 4);
}

int DemoSite::requests() const
{
    const std::string stats = get("/__stats");
    const auto at = stats.find("\"requests\":");
    if (at == std::string::npos)
        throw std::runtime_error("no request count in " + stats);
    // 11 is the length of "requests": with its quotes and colon; stoi skips blanks and stops at
    // the first character after the digits.
    return std::stoi(stats.substr(at + 11));
}

std::string DemoSite::heads() const
{
    return get("/__stats");
}

void DemoSite::control(const std::string& query) const
{
    get("/__control?" + query);
}

void DemoSite::reset() const
{
    get("/__reset");
}

std::vector<std::string> DemoSite::dump(const std::string& what)
{
    QProcess p;
    p.start(QStringLiteral("python3"), {scriptPath(), QStringLiteral("--dump"), QString::fromStdString(what)});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        throw std::runtime_error("demo site dump failed: " + what);
    std::vector<std::string> lines;
    // The newline after the last record makes an empty last piece, which is dropped.
    for (const QByteArray& l : p.readAllStandardOutput().split('\n'))
        if (!l.isEmpty())
            lines.push_back(l.toStdString());
    return lines;
}
