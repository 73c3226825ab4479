#pragma once
// A scriptable HTTP server for tests: it listens on 127.0.0.1 on a free port,
// runs one script per accepted connection (in order; the last one repeats) on
// its own thread, and records every request it reads, byte for byte.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace nettest {

class TestHttpServer;

// One accepted connection, as a script sees it. Every blocking call gives up
// when the server stops.
class Connection {
public:
    Connection(TestHttpServer& server, int fd) : server_(server), fd_(fd) {}
    // Reads one request up to and including its empty line and records it; empty
    // when the client closed first.
    std::string readRequest();
    // Reads exactly n bytes (fewer when the client closes first).
    std::string readBytes(std::size_t n);
    // False when the client closed (or the server stops) before all was sent.
    bool send(std::string_view bytes);
    // Sends chunk again and again until the client closes: an endless answer.
    void sendForever(std::string_view chunk);
    // One byte per write, with a pause between them, so that the client gets
    // them in many reads.
    void sendSlowly(std::string_view bytes);
    // Waits until the client closes the connection (a server that stays silent,
    // after its accept or in the middle of an answer).
    void waitForClose();
    // Waits until the test calls TestHttpServer::release().
    void waitForRelease();
    // Closes with a reset instead of an orderly close.
    void reset();

private:
    TestHttpServer& server_;
    int fd_;
    std::string pending_;  // bytes read past the last request
};

using Script = std::function<void(Connection&)>;

class TestHttpServer {
public:
    explicit TestHttpServer(std::vector<Script> scripts);
    // Stops the server and joins its thread.
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    int port() const { return port_; }
    std::vector<std::string> requests() const;
    int connections() const;
    // Lets a script waiting in waitForRelease go on.
    void release();
    // Failures a script found (a wrong Digest answer and the like).
    std::vector<std::string> problems() const;
    void problem(std::string text);

    // A port on 127.0.0.1 where nothing listens.
    static int closedPort();

private:
    friend class Connection;
    void run();
    // poll() on fd and the stop pipe; false when the server stops.
    bool wait(int fd, short events) const;

    std::vector<Script> scripts_;
    int listen_ = -1;
    int stop_[2] = {-1, -1};
    int port_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable released_;
    bool release_ = false;
    bool stopping_ = false;
    std::vector<std::string> requests_;
    std::vector<std::string> problems_;
    int connections_ = 0;
    std::thread thread_;
};

// "HTTP/1.0 <status>\r\n" + headers + "\r\n" + body, with a Content-Length
// header unless withLength is false.
std::string response(std::string_view status, std::string_view body, bool withLength = true,
                     std::string_view headers = {});

}  // namespace nettest
