/*
 * Reads a whole regular file into memory under a size limit, and replaces a file by filling a
 * temporary one beside it and renaming that over the target. Failed system calls come back as
 * TFileResult values that carry errno. A replacement runs Open, then Write as often as needed,
 * then Commit: an open fd_ marks one in progress, and failed_ keeps the fault that ended it so
 * that later Write and Commit calls answer it again. ReplaceFile runs that sequence for a single
 * text.
 */
#include "exchange/ExchangeFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TFileResult systemFault(int Errno) { return TFileResult{TFileFault::System, Errno}; }

// Closes a descriptor when it leaves scope, unless released.
class Descriptor {
public:
    explicit Descriptor(int Fd) : fd_(Fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    // Closes now; false (errno set) when the close reported an error.
    bool close()
    {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

// "x.json" gives ".", "/x.json" gives "/" and "/a/x.json" gives "/a".
std::string folderOf(const std::string& Path)
{
    const std::size_t slash = Path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : Path.substr(0, slash);
}

}  // namespace

TFileResult ReadRegularFile(const std::string& Path, std::size_t Limit, std::string& Bytes)
{
    Bytes.clear();
    // Without O_NONBLOCK, opening a pipe would wait for a writer.
    Descriptor fd(::open(Path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0)
        return systemFault(errno);
    struct stat st {};
    // Asked of the open descriptor, not the path, so the checks hold for the very file that is
    // read below.
    if (::fstat(fd.get(), &st) != 0)
        return systemFault(errno);
    if (!S_ISREG(st.st_mode))
        return TFileResult{TFileFault::NotRegular, 0};
    if (st.st_size < 0 || static_cast<unsigned long long>(st.st_size) > Limit)
        return TFileResult{TFileFault::TooLarge, 0};
    // One byte of room beyond the size lets the read that meets the end return 0 without growing
    // the buffer first.
    Bytes.resize(static_cast<std::size_t>(st.st_size) + 1);
    std::size_t have = 0;
    for (;;) {
        // A full buffer means the file grew after fstat. The buffer doubles up to Limit + 1, whose
        // last byte proves the file too large: with Limit 100 and a size of 40 it goes 41, 83,
        // 101.
        if (have == Bytes.size()) {
            if (have > Limit)
                break;
            Bytes.resize(std::min(Limit + 1, have * 2 + 1));
        }
        const ssize_t got = ::read(fd.get(), Bytes.data() + have, Bytes.size() - have);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            const int error = errno;
            Bytes.clear();
            return systemFault(error);
        }
        if (got == 0)
            break;
        have += static_cast<std::size_t>(got);
    }
    if (have > Limit) {
        Bytes.clear();
        return TFileResult{TFileFault::TooLarge, 0};
    }
    Bytes.resize(have);
    return {};
}

TFileResult WriteAll(int Fd, std::string_view Bytes)
{
    // A write may take only part: if 6 of 10 bytes go out, the next round offers the other 4.
    while (!Bytes.empty()) {
        const ssize_t put = ::write(Fd, Bytes.data(), Bytes.size());
        if (put < 0) {
            if (errno == EINTR)
                continue;
            return systemFault(errno);
        }
        Bytes.remove_prefix(static_cast<std::size_t>(put));
    }
    return {};
}

TFileReplacement::~TFileReplacement()
{
    // Commit and fail both set fd_ to -1, so only an unfinished file is removed here.
    if (fd_ >= 0) {
        ::close(fd_);
        ::unlink(temp_.c_str());
    }
}

TFileResult TFileReplacement::fail(int Error)
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
        ::unlink(temp_.c_str());
    }
    failed_ = systemFault(Error);
    return failed_;
}

TFileResult TFileReplacement::Open(const std::string& Path)
{
    path_ = Path;
    struct stat old {};
    const bool existed = ::stat(Path.c_str(), &old) == 0;
    if (existed && !S_ISREG(old.st_mode))
        return failed_ = TFileResult{TFileFault::NotRegular, 0};

    // Hidden, beside the file: the rename then never crosses a file system.
    const std::size_t slash = Path.rfind('/');
    const std::size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
    // "/a/x.json" gives "/a/.x.json.XXXXXX"; mkostemp fills in the X's in place, so temp_ then
    // holds the real name.
    temp_ = Path.substr(0, nameAt) + "." + Path.substr(nameAt) + ".XXXXXX";
    fd_ = ::mkostemp(temp_.data(), O_CLOEXEC);
    if (fd_ < 0)
        return failed_ = systemFault(errno);
    // mkostemp creates the file for its owner alone, so the modes are set by hand. With a mask of
    // 022 a new file gets 0644.
    mode_t mode = 0;
    if (existed) {
        mode = old.st_mode & 07777;
    } else {
        // The mask can only be read by setting it, so it is put back at once.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(fd_, mode) != 0)
        return fail(errno);
    return {};
}

TFileResult TFileReplacement::Write(std::string_view Bytes)
{
    // EBADF answers a call before Open or after a finished Commit, when no fault is stored.
    if (fd_ < 0)
        return failed_.Ok() ? systemFault(EBADF) : failed_;
    const TFileResult written = WriteAll(fd_, Bytes);
    return written.Ok() ? written : fail(written.Errno);
}

TFileResult TFileReplacement::Commit()
{
    if (fd_ < 0)
        return failed_.Ok() ? systemFault(EBADF) : failed_;
    // Some file systems report a full disk only here.
    if (::fsync(fd_) != 0)
        return fail(errno);
    const int fd = fd_;
    // From here the destructor no longer cleans up, so the failure branch below unlinks the file
    // itself.
    fd_ = -1;
    if (::close(fd) != 0 || ::rename(temp_.c_str(), path_.c_str()) != 0) {
        // Saved first, since unlink may change errno.
        const int error = errno;
        ::unlink(temp_.c_str());
        return failed_ = systemFault(error);
    }
    // The rename itself on the disk; a folder that cannot be synced is no failure of the file.
    Descriptor folder(::open(folderOf(path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() >= 0)
        ::fsync(folder.get());
    return {};
}

TFileResult ReplaceFile(const std::string& Path, std::string_view Bytes)
{
    TFileReplacement file;
    TFileResult result = file.Open(Path);
    if (result.Ok())
        result = file.Write(Bytes);
    if (result.Ok())
        result = file.Commit();
    return result;
}
