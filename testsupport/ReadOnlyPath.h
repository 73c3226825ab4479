#pragma once
// Makes a file or folder unwritable for a test's life, also when the tests run
// as root, whom permission bits do not stop: root sets the file system's
// immutable flag, anyone else takes away the write permissions.

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

namespace testsupport {

class ReadOnlyPath {
public:
    explicit ReadOnlyPath(std::filesystem::path Path) : path_(std::move(Path))
    {
        struct stat st {};
        if (::stat(path_.c_str(), &st) != 0) {
            why_ = "cannot stat " + path_.string() + ": " + std::strerror(errno);
            return;
        }
        mode_ = st.st_mode & 07777;
        if (::geteuid() == 0) {
            immutable_ = setImmutable(true);
        } else if (::chmod(path_.c_str(), mode_ & ~mode_t{0222}) == 0) {
            chmodded_ = true;
        } else {
            why_ = "chmod " + path_.string() + ": " + std::strerror(errno);
        }
        if (why_.empty() && ::access(path_.c_str(), W_OK) == 0)
            why_ = path_.string() + " is still writable";
    }
    ~ReadOnlyPath()
    {
        if (immutable_)
            setImmutable(false);
        if (chmodded_)
            ::chmod(path_.c_str(), mode_);
    }
    ReadOnlyPath(const ReadOnlyPath&) = delete;
    ReadOnlyPath& operator=(const ReadOnlyPath&) = delete;

    // Empty when the path is now unwritable; else why not (for GTEST_SKIP).
    const std::string& why() const { return why_; }

private:
    bool setImmutable(bool On)
    {
        const int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            why_ = "open " + path_.string() + ": " + std::strerror(errno);
            return false;
        }
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (done) {
            flags = On ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        if (!done && On)
            why_ = "the immutable flag cannot be set on " + path_.string() + " (" + std::strerror(errno) +
                   "), and root writes past permission bits";
        ::close(fd);
        return done;
    }

    std::filesystem::path path_;
    mode_t mode_ = 0;
    bool immutable_ = false;
    bool chmodded_ = false;
    std::string why_;
};

}  // namespace testsupport
