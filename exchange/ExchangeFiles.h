#pragma once
// The files of export and import: an import file is read only when it is a
// regular file of bounded size, and an export replaces its file only once
// the new text is wholly on the disk.

#include <cstddef>
#include <string>
#include <string_view>

// The largest import file read: a list many times larger than any real one.
inline constexpr std::size_t ImportFileLimit = 64u << 20;

enum class TFileFault : unsigned char {
    None,
    System,      // a call failed; Errno tells why
    NotRegular,  // a folder, a device, a pipe...
    TooLarge,    // more than the limit
};

struct TFileResult {
    TFileFault Fault = TFileFault::None;
    int Errno = 0;  // System only
    bool Ok() const { return Fault == TFileFault::None; }
};

// Reads Path into Bytes when it is a regular file of at most Limit bytes.
// Never waits for a pipe's writer, and never reads more than Limit + 1 bytes
// of a file that grows meanwhile.
TFileResult ReadRegularFile(const std::string& Path, std::size_t Limit, std::string& Bytes);

// A new file beside Path that takes its text in pieces and, at Commit, is
// flushed to the disk and renamed over Path. On any failure, and when it goes
// without Commit, the new file is removed and Path (when there was one) is
// left as it was. A new Path gets the modes a plain create would give; an
// existing one keeps its own. After a failure every call answers it again.
class TFileReplacement {
public:
    TFileReplacement() = default;
    ~TFileReplacement();
    TFileReplacement(const TFileReplacement&) = delete;
    TFileReplacement& operator=(const TFileReplacement&) = delete;

    TFileResult Open(const std::string& Path);
    TFileResult Write(std::string_view Bytes);
    TFileResult Commit();

private:
    TFileResult fail(int Error);

    std::string path_;
    std::string temp_;
    int fd_ = -1;
    TFileResult failed_;
};

// Bytes as the whole new text of Path, through a TFileReplacement.
TFileResult ReplaceFile(const std::string& Path, std::string_view Bytes);

// Writes all of Bytes to the open descriptor Fd; Errno on failure.
TFileResult WriteAll(int Fd, std::string_view Bytes);
