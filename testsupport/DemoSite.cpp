/*
 * Runs the demo listing site as a Python child process and talks to it in two ways: through the
 * request log it writes into a temporary folder, and through small HTTP requests to its control
 * paths. The constructor blocks until the child has printed its port, which the later requests
 * use. requests, heads, control and reset go through get, which throws unless the answer has
 * status 200. dump needs no running site: it starts a separate process and keeps the result for
 * the rest of the program.
 */
#include "testsupport/DemoSite.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <map>
#include <sstream>
#include <stdexcept>

namespace testsupport {

namespace {

QStringList siteCommand(const std::vector<std::string>& Args)
{
    QStringList list{QString::fromUtf8(PEMVIK_DEMOSITE)};
    for (const std::string& a : Args)
        list << QString::fromStdString(a);
    return list;
}

// Empty lines are dropped: "a\n\nb\n" gives "a" and "b".
std::vector<std::string> splitLines(const std::string& Text)
{
    std::vector<std::string> lines;
    std::istringstream in(Text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            lines.push_back(line);
    return lines;
}

}  // namespace

DemoSite::DemoSite(const std::vector<std::string>& Args) : process_(std::make_unique<QProcess>())
{
    // Port 0 asks the system for a free port, so sites started side by side do not collide.
    // --exit-on-eof ties the child to its standard input, which the destructor closes.
    std::vector<std::string> all = {"--port", "0", "--exit-on-eof", "--log", (dir_.path() / "requests.log").string()};
    all.insert(all.end(), Args.begin(), Args.end());
    // The site's error output goes straight to the test's own, while standard output stays
    // readable here for the port.
    process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_->start(QString::fromUtf8(PEMVIK_PYTHON), siteCommand(all));
    // The first line the site prints is its port.
    QByteArray line;
    // The line may arrive in pieces, so they are joined until the newline is there. The wait fails
    // after 15 seconds of silence or when the child exits, and the port check below then decides.
    while (!line.contains('\n') && process_->waitForReadyRead(15000))
        line += process_->readAllStandardOutput();
    bool ok = false;
    port_ = QString::fromLatin1(line).trimmed().toInt(&ok);
    if (!ok || port_ <= 0) {
        port_ = 0;
        // The destructor does not run for an object whose constructor throws, so the child is
        // ended here.
        process_->kill();
        process_->waitForFinished(5000);
        throw std::runtime_error("the demo listing site did not start");
    }
}

DemoSite::~DemoSite()
{
    // The site stops when its standard input ends; terminate it if it does not.
    process_->closeWriteChannel();
    // Each step waits up to 5 seconds before a harder one follows, so a stuck site holds the test
    // for about 15 seconds at most.
    if (!process_->waitForFinished(5000)) {
        process_->terminate();
        if (!process_->waitForFinished(5000)) {
            process_->kill();
            process_->waitForFinished(5000);
        }
    }
}

std::string DemoSite::host() const
{
    return "127.0.0.1:" + std::to_string(port_);
}

std::vector<std::string> DemoSite::requestLines() const
{
    // The log is read afresh on each call; before it exists, readFile gives an empty text and the
    // list is empty.
    return splitLines(readFile(dir_.path() / "requests.log"));
}

// Plain blocking sockets, so no Qt event loop is needed. An HTTP/1.0 request lets the end of the
// connection mark the end of the body, which is why the loop reads until recv returns 0 or fails.
std::string DemoSite::get(const std::string& Path) const
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        throw std::runtime_error("socket failed");
    // Bounds each recv to 10 seconds, so a silent site cannot hang the test.
    timeval limit{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port_));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string answer;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
        const std::string request = "GET " + Path + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
        // MSG_NOSIGNAL turns a connection closed by the site into an error return instead of a
        // SIGPIPE that would end the test program.
        if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
            char buffer[4096];
            ssize_t n;
            while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0)
                answer.append(buffer, static_cast<size_t>(n));
        }
    }
    ::close(fd);
    const auto bodyAt = answer.find("\r\n\r\n");
    // In "HTTP/1.0 200 OK" the minor version is at index 7 and " 200" starts at 8. A failed
    // connect or send leaves the answer empty and is reported here as well.
    if (answer.compare(0, 7, "HTTP/1.") != 0 || answer.compare(8, 4, " 200") != 0 || bodyAt == std::string::npos)
        throw std::runtime_error("demo site control request failed: " + Path);
    return answer.substr(bodyAt + 4);
}

int DemoSite::requests() const
{
    const std::string stats = get("/__stats");
    const auto at = stats.find("\"requests\":");
    if (at == std::string::npos)
        throw std::runtime_error("no request count in " + stats);
    // The key with its quotes and colon is 11 characters long; stoi skips blanks after it and
    // stops at the first character that is not a digit.
    return std::stoi(stats.substr(at + 11));
}

std::string DemoSite::heads() const
{
    return get("/__stats");
}

// Query goes into the request line as it is, so the caller must escape characters that a URL does
// not allow.
void DemoSite::control(const std::string& Query) const
{
    get("/__control?" + Query);
}

void DemoSite::reset() const
{
    get("/__reset");
}

std::vector<std::vector<std::string>> DemoSite::dump(const std::string& What)
{
    // Filled only after a dump succeeded, so a failed one is tried again on the next call. Callers
    // get copies and cannot alter the cached rows.
    static std::map<std::string, std::vector<std::vector<std::string>>> cache;
    if (const auto found = cache.find(What); found != cache.end())
        return found->second;
    QProcess p;
    p.start(QString::fromUtf8(PEMVIK_PYTHON), siteCommand({"--dump", What}));
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        throw std::runtime_error("demo site dump failed: " + What);
    std::vector<std::vector<std::string>> rows;
    for (const std::string& line : splitLines(p.readAllStandardOutput().toStdString())) {
        std::vector<std::string> fields;
        std::istringstream in(line);
        // An empty field between two tabs is kept, but nothing is added after a tab that ends the
        // line: "a\t\tb" gives three fields, "a\t" gives one.
        for (std::string field; std::getline(in, field, '\t');)
            fields.push_back(field);
        rows.push_back(fields);
    }
    cache[What] = rows;
    return rows;
}

std::string fromHex(const std::string& Hex)
{
    std::string bytes;
    // Takes two digits at a time, so "41e3" gives the bytes 0x41 and 0xe3. A single digit left at
    // the end is ignored.
    for (std::size_t i = 0; i + 1 < Hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(Hex.substr(i, 2), nullptr, 16));
    return bytes;
}

}  // namespace testsupport
