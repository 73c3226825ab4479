// Converts an EUC-JP file to Shift-JIS, for the comparison with the iconv
// program (scripts/bench.sh), in either of two ways:
//   pemvik_net_bench_EucJpFile IN OUT           (OUT may be /dev/null)
//       the way a small tool does: it reads the file in pieces into one
//       buffer, converts each into a second one and writes that, so that a
//       large file costs no more memory than a small one;
//   pemvik_net_bench_EucJpFile --whole IN OUT
//       the way the program converts a body: the whole file read into one
//       buffer made room for at its length (as the client makes room for a
//       body), converted at once into a new text (ConvertEucJp), written.
// On an error it says so on stderr and exits with 1.
#include "net/BulkBuffer.h"
#include "net/EucJp.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t kPiece = std::size_t{256} << 10;

// A lead byte that ends a piece waits in front of the next one: room for it.
char input[kPiece + 1];
char output[kPiece + 1];

int fail(const char* what, const char* path)
{
    std::fprintf(stderr, "pemvik_net_bench_EucJpFile: %s %s: %s\n", what, path, std::strerror(errno));
    return 1;
}

bool writeAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

int whole(const char* In, const char* Out)
{
    const int in = ::open(In, O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (in < 0 || ::fstat(in, &info) != 0)
        return fail("cannot open", In);
    AnsiString body;
    ReserveBulk(body, static_cast<std::size_t>(info.st_size));
    body.resize(static_cast<std::size_t>(info.st_size));
    std::size_t have = 0;
    while (have < body.size()) {
        const ssize_t got = ::read(in, body.data() + have, body.size() - have);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return fail("cannot read", In);
        have += static_cast<std::size_t>(got);
    }
    ::close(in);
    const AnsiString text = ConvertEucJp(body);
    const int out = ::open(Out, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (out < 0)
        return fail("cannot create", Out);
    if (!writeAll(out, text.data(), text.size()) || ::close(out) != 0)
        return fail("cannot write", Out);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--whole") == 0)
        return whole(argv[2], argv[3]);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s [--whole] IN OUT\n", argv[0]);
        return 1;
    }
    const int in = ::open(argv[1], O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return fail("cannot open", argv[1]);
    const int out = ::open(argv[2], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (out < 0)
        return fail("cannot create", argv[2]);
    std::size_t kept = 0;
    for (;;) {
        const ssize_t got = ::read(in, input + kept, sizeof input - kept);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return fail("cannot read", argv[1]);
        }
        const bool last = got == 0;
        const std::size_t size = kept + static_cast<std::size_t>(got);
        const TEucJpPartResult done = ConvertEucJpPart({input, size}, output, last);
        if (!writeAll(out, output, done.Written))
            return fail("cannot write", argv[2]);
        kept = size - done.Read;
        std::memmove(input, input + done.Read, kept);
        if (last)
            break;
    }
    ::close(in);
    if (::close(out) != 0)
        return fail("cannot write", argv[2]);
    return 0;
}
