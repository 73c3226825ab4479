/*
 * Plays scripted answers to HTTP clients on a loopback port. One background thread accepts a
 * connection, counts it, runs its script to the end and closes it before accepting the next.
 * Scripts act through Connection, which borrows the descriptor and appends to the server's request
 * log. The test thread and the server thread share the logs, the counter and the release and stop
 * flags under one mutex. Blocking socket steps first go through wait(), which also watches a stop
 * pipe, so the destructor can wake the thread and join it.
 */
#include "net/tests/support/TestHttpServer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace nettest {

namespace {

int listenOnLoopback(int& port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw std::runtime_error("socket failed");
    // The zeroed port makes the kernel pick a free one; getsockname then reads back which, so
    // parallel test runs do not collide.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd, 16) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        throw std::runtime_error("cannot listen on 127.0.0.1");
    }
    port = ntohs(address.sin_port);
    return fd;
}

}  // namespace

// Each entry in headers must bring its own "\r\n", because the empty line follows directly. For
// example, "200 OK" with body "hi" gives "HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nhi".
std::string response(std::string_view status, std::string_view body, bool withLength, std::string_view headers)
{
    std::string r = "HTTP/1.0 " + std::string(status) + "\r\n";
    if (withLength)
        r += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    r += headers;
    r += "\r\n";
    r += body;
    return r;
}

TestHttpServer::TestHttpServer(std::vector<Script> scripts) : scripts_(std::move(scripts))
{
    listen_ = listenOnLoopback(port_);
    if (::pipe2(stop_, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    // Started last: run() uses listen_ and stop_ at once, and port() reads port_ without the lock
    // because it no longer changes.
    thread_ = std::thread([this] { run(); });
}

TestHttpServer::~TestHttpServer()
{
    {
        // The flag wakes a script in waitForRelease, the pipe byte below one in poll(). Both are
        // needed, since the thread may be in either place.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    released_.notify_all();
    const char byte = 0;
    [[maybe_unused]] const auto written = ::write(stop_[1], &byte, 1);
    // The descriptors may be closed only after the join, as the thread still polls them until
    // then.
    thread_.join();
    ::close(listen_);
    ::close(stop_[0]);
    ::close(stop_[1]);
}

int TestHttpServer::closedPort()
{
    int port = 0;
    ::close(listenOnLoopback(port));
    return port;
}

std::vector<std::string> TestHttpServer::requests() const
{
    std::lock_guard lock(mutex_);
    // Returns a copy made under the lock, so the server thread can go on appending.
    return requests_;
}

int TestHttpServer::connections() const
{
    std::lock_guard lock(mutex_);
    return connections_;
}

void TestHttpServer::release()
{
    {
        std::lock_guard lock(mutex_);
        // The flag stays set until a waitForRelease consumes it, so a release that comes before
        // the wait is not lost. Two releases before one wait count as one.
        release_ = true;
    }
    released_.notify_all();
}

std::vector<std::string> TestHttpServer::problems() const
{
    std::lock_guard lock(mutex_);
    return problems_;
}

void TestHttpServer::problem(std::string text)
{
    std::lock_guard lock(mutex_);
    problems_.push_back(std::move(text));
}

bool TestHttpServer::wait(int fd, short events) const
{
    pollfd fds[2] = {{fd, events, 0}, {stop_[0], POLLIN, 0}};
    for (;;) {
        const int n = ::poll(fds, 2, -1);
        if (n < 0 && errno == EINTR)
            continue;
        // The stop byte is never read out of the pipe, so once it is written each later call
        // returns false too.
        if (n < 0 || (fds[1].revents & POLLIN))
            return false;
        // An error or hang-up also counts as ready; the recv or send that follows then reports it.
        if (fds[0].revents)
            return true;
    }
}

void TestHttpServer::run()
{
    for (std::size_t i = 0;; ++i) {
        if (!wait(listen_, POLLIN))
            return;
        const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        {
            std::lock_guard lock(mutex_);
            ++connections_;
        }
        Connection connection(*this, fd);
        // With two scripts, passes 0, 1 and 2 run scripts 0, 1 and 1. Without scripts the
        // connection is closed straight after the accept.
        if (!scripts_.empty())
            scripts_[std::min(i, scripts_.size() - 1)](connection);
        ::close(fd);
    }
}

std::string Connection::readRequest()
{
    for (;;) {
        // Looks in pending_ before receiving, since one recv may bring more than one request. With
        // "GET / HTTP/1.0\r\n\r\nabc" the match is at 14, 18 bytes are returned and "abc" stays
        // for the next read.
        const auto end = pending_.find("\r\n\r\n");
        if (end != std::string::npos) {
            std::string request = pending_.substr(0, end + 4);
            pending_.erase(0, end + 4);
            std::lock_guard lock(server_.mutex_);
            server_.requests_.push_back(request);
            return request;
        }
        if (!server_.wait(fd_, POLLIN))
            return {};
        char buffer[4096];
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        if (n <= 0)
            return {};
        pending_.append(buffer, static_cast<std::size_t>(n));
    }
}

std::string Connection::readBytes(std::size_t n)
{
    std::string got = pending_.substr(0, std::min(n, pending_.size()));
    pending_.erase(0, got.size());
    char buffer[65536];
    while (got.size() < n && server_.wait(fd_, POLLIN)) {
        // Asks for no more than is missing: with n = 10 and 4 bytes pending, at most 6 are
        // received, so a following request stays in the socket.
        const ssize_t r = ::recv(fd_, buffer, std::min(sizeof buffer, n - got.size()), 0);
        if (r <= 0)
            break;
        got.append(buffer, static_cast<std::size_t>(r));
    }
    return got;
}

bool Connection::send(std::string_view bytes)
{
    while (!bytes.empty()) {
        if (!server_.wait(fd_, POLLOUT))
            return false;
        // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE
        // that would end the test process.
        const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

void Connection::sendForever(std::string_view chunk)
{
    while (send(chunk)) {
    }
}

void Connection::sendSlowly(std::string_view bytes)
{
    for (const char byte : bytes) {
        send(std::string_view(&byte, 1));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void Connection::waitForClose()
{
    char buffer[4096];
    while (server_.wait(fd_, POLLIN)) {
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        if (n <= 0)
            return;
    }
}

void Connection::waitForRelease()
{
    std::unique_lock lock(server_.mutex_);
    // The wait gives up the mutex while it sleeps, which lets release() set the flag. Clearing it
    // afterwards makes each release good for one wait.
    server_.released_.wait(lock, [this] { return server_.release_ || server_.stopping_; });
    server_.release_ = false;
}

void Connection::reset()
{
    // Lingering for zero seconds makes close() send a reset and drop unsent data. The close itself
    // comes in run() once the script returns.
    const linger hard{1, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
}

}  // namespace nettest
