// The HTTP client and the EUC-JP conversion against libcurl and iconv, like
// for like (scripts/bench.sh pairs them up, one fresh process per side and
// round, pinned to one CPU):
//   Fetch/Client vs Fetch/Libcurl: one client (one curl easy handle) fetches a
//     64 MiB body again and again from the same loopback server in this
//     process; each fetch delivers the whole body as one string in memory.
//     As the client keeps its buffer between requests, the libcurl side keeps
//     its body string too: emptied before each fetch, its room made (to the
//     length the answer announces, the client's way) only when too small.
//   Fetch/ClientCold vs Fetch/LibcurlCold: the same with a new client (a new
//     easy handle and a new body string) for every fetch.
//   Fetch/CurlProgram: the curl program fetching the body to /dev/null, for
//     scale.
//   Fetch/FreshMemory64MiB vs Fetch/FreshBulkMemory64MiB: filling 64 MiB of new
//     memory, as a plain string and as one made room for by ReserveBulk, for
//     reading the cold figure.
//   EucJp/Convert vs EucJp/Iconv: the same 64 MiB of Japanese EUC-JP text to
//     Shift-JIS into one output buffer that both keep between runs (touched
//     memory, no allocation on either side).
//   EucJp/ConvertNew vs EucJp/IconvNew: the same into a new output string per
//     run, made room for the same way (ReserveBulk) on both sides, as the
//     client converts a body.
//   EucJp/...Page: the same four on 64 MiB of a listing page (mostly ASCII).
// Extra modes for the process comparison of pemvik_net_bench_EucJpFile
// against the iconv program:
//   NetBench --write-text FILE       writes the 64 MiB text to FILE
//   NetBench --write-page FILE       writes the 64 MiB page to FILE
#include "net/BulkBuffer.h"
#include "net/EucJp.h"
#include "net/WinSockVHttpClient.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <arpa/inet.h>
#include <curl/curl.h>
#include <iconv.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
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

// 64 MiB of a listing page as the site writes it: HTML, mostly ASCII, with
// Japanese names (some 15 % of the bytes).
const std::string& japanesePage()
{
    static const std::string page = [] {
        const std::string rows =
            "<TR><TD class=\"time\">6:00</TD><TD><A href=\"program.php?id=20261215&ch=3\">"
            "\xA5\xCB\xA5\xE5\xA1\xBC\xA5\xB9\xA1\xA6\xC5\xB7\xB5\xA4</A></TD></TR>\n"  // ニュース・天気
            "<TR><TD class=\"time\">6:30</TD><TD><A href=\"program.php?id=20261216&ch=3\">"
            "\xC2\xE7\xB2\xCF\xA5\xC9\xA5\xE9\xA5\xDE \x8E\xB1\x8E\xB2</A></TD></TR>\n";  // 大河ドラマ ｱｲ
        std::string t;
        t.reserve(kSize + rows.size());
        while (t.size() < kSize)
            t += rows;
        t.resize(kSize);  // both rows end in ASCII: the cut falls on a character boundary
        return t;
    }();
    return page;
}

using TextOf = const std::string& (*)();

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

// Once per process, before the clock runs (as FetchLibcurlCold does): the
// application object, the socket library, the text and the server.
void prepareProcess()
{
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
    static TSocketLibrary library;
    japaneseText();
    server();
}

void prepareClient(TWinSockVHttpClient& client)
{
    prepareProcess();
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
    prepareProcess();
    for (auto _ : state) {
        TWinSockVHttpClient client;
        prepareClient(client);
        if (!fetch(client))
            state.SkipWithError("incomplete body");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * japaneseText().size()));
}

void FetchCurlProgram(benchmark::State& state)
{
    japaneseText();
    const std::string command =
        "curl -s -f -o /dev/null http://127.0.0.1:" + std::to_string(server().port()) + "/";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("curl failed");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * japaneseText().size()));
}

// libcurl's side: the body into a string, made room for once it is known how long it is.
struct CurlBody {
    std::string* body = nullptr;
    CURL* handle = nullptr;
};

std::size_t curlWrite(char* data, std::size_t size, std::size_t count, void* user)
{
    auto* target = static_cast<CurlBody*>(user);
    if (target->body->empty()) {
        // A body kept from an earlier fetch has its room already (ReserveBulk keeps it then).
        curl_off_t length = -1;
        if (curl_easy_getinfo(target->handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length > 0)
            ReserveBulk(*target->body, static_cast<std::size_t>(length));
    }
    target->body->append(data, size * count);
    return size * count;
}

CURL* newCurl()
{
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    if (!initialised)
        std::abort();
    japaneseText();
    CURL* handle = curl_easy_init();
    const std::string url = "http://127.0.0.1:" + std::to_string(server().port()) + "/";
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, curlWrite);
    return handle;
}

bool curlFetch(CURL* handle, std::string& body)
{
    body.clear();
    CurlBody target{&body, handle};
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &target);
    const bool ok = curl_easy_perform(handle) == CURLE_OK && body.size() == japaneseText().size();
    benchmark::DoNotOptimize(body.data());
    return ok;
}

void FetchLibcurl(benchmark::State& state)
{
    CURL* handle = newCurl();
    std::string body;
    if (!curlFetch(handle, body))
        state.SkipWithError("incomplete body");
    for (auto _ : state)
        if (!curlFetch(handle, body))
            state.SkipWithError("incomplete body");
    curl_easy_cleanup(handle);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * japaneseText().size()));
}

void FetchLibcurlCold(benchmark::State& state)
{
    newCurl();  // the text and the server before the clock runs
    for (auto _ : state) {
        CURL* handle = newCurl();
        std::string body;
        if (!curlFetch(handle, body))
            state.SkipWithError("incomplete body");
        curl_easy_cleanup(handle);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * japaneseText().size()));
}

// What first use of 64 MiB of fresh memory costs on this machine, for reading
// the cold figures: a cold fetch fills one such buffer on either side.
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

// iconv of the whole text into Out (room for the text); false when refused.
bool iconvInto(iconv_t cd, const std::string& text, char* out, std::size_t& written)
{
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    char* o = out;
    std::size_t outLeft = text.size();
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    const bool ok = iconv(cd, &in, &inLeft, &o, &outLeft) != static_cast<std::size_t>(-1);
    written = text.size() - outLeft;
    return ok;
}

std::string& touchedOutput()
{
    static std::string out(japaneseText().size(), '\0');
    return out;
}

void EucJpConvert(benchmark::State& state, TextOf Text)
{
    const std::string& text = Text();
    std::string& out = touchedOutput();
    for (auto _ : state) {
        benchmark::DoNotOptimize(ConvertEucJpInto(text, out.data()));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void EucJpIconv(benchmark::State& state, TextOf Text)
{
    const std::string& text = Text();
    std::string& out = touchedOutput();
    iconv_t cd = iconv_open("SHIFT_JIS", "EUC-JP");
    for (auto _ : state) {
        std::size_t written = 0;
        if (!iconvInto(cd, text, out.data(), written))
            state.SkipWithError("iconv refused the text");
        benchmark::DoNotOptimize(written);
        benchmark::ClobberMemory();
    }
    iconv_close(cd);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void EucJpConvertNew(benchmark::State& state, TextOf Text)
{
    const std::string& text = Text();
    for (auto _ : state)
        benchmark::DoNotOptimize(ConvertEucJp(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void EucJpIconvNew(benchmark::State& state, TextOf Text)
{
    const std::string& text = Text();
    iconv_t cd = iconv_open("SHIFT_JIS", "EUC-JP");
    for (auto _ : state) {
        std::string out;
        ReserveBulk(out, text.size());
        out.resize(text.size());
        std::size_t written = 0;
        if (!iconvInto(cd, text, out.data(), written))
            state.SkipWithError("iconv refused the text");
        out.resize(written);
        benchmark::DoNotOptimize(out);
    }
    iconv_close(cd);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

}  // namespace

BENCHMARK(FetchClient)->Name("Fetch/Client")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FetchClientCold)->Name("Fetch/ClientCold")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FetchCurlProgram)->Name("Fetch/CurlProgram")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FreshMemory)->Name("Fetch/FreshMemory64MiB")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FreshBulkMemory)->Name("Fetch/FreshBulkMemory64MiB")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FetchLibcurl)->Name("Fetch/Libcurl")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FetchLibcurlCold)->Name("Fetch/LibcurlCold")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(EucJpConvert, text, &japaneseText)->Name("EucJp/Convert")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(EucJpIconv, text, &japaneseText)->Name("EucJp/Iconv")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(EucJpConvertNew, text, &japaneseText)->Name("EucJp/ConvertNew")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(EucJpIconvNew, text, &japaneseText)->Name("EucJp/IconvNew")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(EucJpConvert, page, &japanesePage)->Name("EucJp/ConvertPage")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(EucJpIconv, page, &japanesePage)->Name("EucJp/IconvPage")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(EucJpConvertNew, page, &japanesePage)->Name("EucJp/ConvertNewPage")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(EucJpIconvNew, page, &japanesePage)->Name("EucJp/IconvNewPage")->Unit(benchmark::kMillisecond)->UseRealTime();

namespace {

int writeText(const char* path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    return out ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--write-text") == 0)
        return writeText(argv[2], japaneseText());
    if (argc == 3 && std::strcmp(argv[1], "--write-page") == 0)
        return writeText(argv[2], japanesePage());
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
