// Benchmarks, run by hand:
//   Fetch/Client vs Fetch/Curl: a 64 MiB body from a loopback server, by our
//     client and by curl (run as a program) against the same server.
//   Fetch/FreshMemory64MiB vs Fetch/FreshBulkMemory64MiB: filling 64 MiB of new
//     memory, as a plain string and as one made room for by ReserveBulk, for
//     reading the cold figure.
//   EucJp/Convert vs EucJp/Iconv: the same 64 MiB of Japanese EUC-JP text to
//     Shift-JIS, by ConvertEucJp and by iconv.
#include "net/BulkBuffer.h"
#include "net/EucJp.h"
#include "net/WinSockVHttpClient.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <arpa/inet.h>
#include <iconv.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <thread>

namespace {

constexpr std::size_t kSize = std::size_t{64} << 20;

// 64 MiB of Japanese EUC-JP text: every JIS X 0208 kanji that iconv knows, in
// turn, with kana, ASCII and line breaks between.
const std::string& japaneseText()
{
    static const std::string text = [] {
        std::string kanji;
        iconv_t cd = iconv_open("SHIFT_JIS", "EUC-JP");
        for (unsigned row = 0xB0; row <= 0xF4; ++row) {
            for (unsigned cell = 0xA1; cell <= 0xFE; ++cell) {
                char pair[2] = {static_cast<char>(row), static_cast<char>(cell)};
                char out[8];
                char* in = pair;
                char* o = out;
                std::size_t inLeft = 2, outLeft = sizeof out;
                iconv(cd, nullptr, nullptr, nullptr, nullptr);
                if (iconv(cd, &in, &inLeft, &o, &outLeft) != static_cast<std::size_t>(-1))
                    kanji.append(pair, 2);
            }
            kanji += "\xA4\xA2\xA4\xA4\x8E\xB1 <td>abc</td>\r\n";
        }
        iconv_close(cd);
        std::string t;
        t.reserve(kSize + kanji.size());
        while (t.size() < kSize)
            t += kanji;
        t.resize(kSize);
        // Cut on a character boundary: drop a trailing lead byte.
        while (!t.empty() && static_cast<unsigned char>(t.back()) >= 0x80 && t.size() % 2 != 0)
            t.pop_back();
        return t;
    }();
    return text;
}

// Serves the text to every connection with a Content-Length, one at a time.
class BodyServer {
public:
    BodyServer()
    {
        listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (::bind(listen_, reinterpret_cast<sockaddr*>(&a), len) != 0 || ::listen(listen_, 8) != 0)
            std::abort();
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        std::thread([this] { run(); }).detach();  // lives as long as the program
    }
    int port() const { return port_; }

private:
    void run()
    {
        const std::string& body = japaneseText();
        const std::string head = "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n";
        for (;;) {
            const int fd = ::accept(listen_, nullptr, nullptr);
            if (fd < 0)
                continue;
            std::string request;
            char buffer[4096];
            while (request.find("\r\n\r\n") == std::string::npos) {
                const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
                if (n <= 0)
                    break;
                request.append(buffer, static_cast<std::size_t>(n));
            }
            sendAll(fd, head);
            sendAll(fd, body);
            ::close(fd);
        }
    }
    static void sendAll(int fd, std::string_view bytes)
    {
        while (!bytes.empty()) {
            const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n <= 0)
                return;
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
    }
    int listen_ = -1;
    int port_ = 0;
};

BodyServer& server()
{
    static BodyServer s;
    return s;
}

// One fetch of the whole body by client; false when it failed.
bool fetch(TWinSockVHttpClient& client)
{
    std::size_t got = 0;
    bool done = false;
    client.OnReceived = [&](TObject*, const AnsiString& body) {
        got = body.size();
        done = true;
    };
    client.OnError = [&](TObject*, int) { done = true; };
    client.Get();
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return got == japaneseText().size();
}

void prepareClient(TWinSockVHttpClient& client)
{
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
    static TSocketLibrary library;
    japaneseText();  // built before the clock runs
    client.Host = "127.0.0.1";
    client.Port = server().port();
    client.Path = "/";
}

// A client that fetches again and again, as a program's clients do: its
// buffers are in use already.
void FetchClient(benchmark::State& state)
{
    TWinSockVHttpClient client;
    prepareClient(client);
    if (!fetch(client))
        state.SkipWithError("incomplete body");
    for (auto _ : state)
        if (!fetch(client))
            state.SkipWithError("incomplete body");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * japaneseText().size()));
}

// A new client for every fetch: every buffer is fresh memory.
void FetchClientCold(benchmark::State& state)
{
    for (auto _ : state) {
        TWinSockVHttpClient client;
        prepareClient(client);
        if (!fetch(client))
            state.SkipWithError("incomplete body");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * japaneseText().size()));
}

void FetchCurl(benchmark::State& state)
{
    japaneseText();
    const std::string command =
        "curl -s -f -o /dev/null http://127.0.0.1:" + std::to_string(server().port()) + "/";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("curl failed");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * japaneseText().size()));
}

// What first use of 64 MiB of fresh memory costs on this machine: a cold fetch
// fills three such buffers (the response, its body, the parsed message's body).
void FreshMemory(benchmark::State& state)
{
    for (auto _ : state) {
        std::string buffer(kSize, 'x');
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSize));
}

// The same with the room the client makes for its large buffers.
void FreshBulkMemory(benchmark::State& state)
{
    for (auto _ : state) {
        std::string buffer;
        ReserveBulk(buffer, kSize);
        buffer.resize(kSize, 'x');
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSize));
}

void EucJpConvert(benchmark::State& state)
{
    const std::string& text = japaneseText();
    for (auto _ : state)
        benchmark::DoNotOptimize(ConvertEucJp(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void EucJpIconv(benchmark::State& state)
{
    const std::string& text = japaneseText();
    iconv_t cd = iconv_open("SHIFT_JIS", "EUC-JP");
    for (auto _ : state) {
        std::string out(text.size(), '\0');
        char* in = const_cast<char*>(text.data());
        std::size_t inLeft = text.size();
        char* o = out.data();
        std::size_t outLeft = out.size();
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd, &in, &inLeft, &o, &outLeft) == static_cast<std::size_t>(-1))
            state.SkipWithError("iconv refused the text");
        out.resize(out.size() - outLeft);
        benchmark::DoNotOptimize(out);
    }
    iconv_close(cd);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

}  // namespace

BENCHMARK(FetchClient)->Name("Fetch/Client")->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(FetchClientCold)->Name("Fetch/ClientCold")->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(FetchCurl)->Name("Fetch/Curl")->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(FreshMemory)->Name("Fetch/FreshMemory64MiB")->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(FreshBulkMemory)->Name("Fetch/FreshBulkMemory64MiB")->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(EucJpConvert)->Name("EucJp/Convert")->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(EucJpIconv)->Name("EucJp/Iconv")->Unit(benchmark::kMillisecond)->MinTime(1.0);

BENCHMARK_MAIN();
