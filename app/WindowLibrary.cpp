#include "app/WindowLibrary.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>
#include <vector>

namespace {

// Where the program itself lies, symbolic links resolved: a link in a bin
// folder still finds the library beside the real file.
std::filesystem::path programFolder()
{
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : self.parent_path();
}

}  // namespace

TWindowLibrary LoadWindowLibrary()
{
    TWindowLibrary result;
    const std::filesystem::path folder = programFolder();
    if (folder.empty()) {
        result.Path = kWindowLibraryFile;
        result.Error = "the program's own folder is unknown (/proc/self/exe)";
        return result;
    }
    // The build tree keeps it beside the program; the package in its private
    // folder (PEMVIK_WINDOW_LIBRARY_DIR, relative to the program's folder).
    const std::vector<std::filesystem::path> candidates = {
        folder / kWindowLibraryFile,
        (folder / PEMVIK_WINDOW_LIBRARY_DIR / kWindowLibraryFile).lexically_normal(),
    };
    std::filesystem::path file = candidates.back();
    for (const std::filesystem::path& candidate : candidates) {
        std::error_code error;
        if (std::filesystem::exists(candidate, error)) {
            file = candidate;
            break;
        }
    }
    result.Path = file.string();
    // Lazy binding as a linked library gets, and local: its symbols stay its own.
    void* handle = dlopen(result.Path.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        result.Error = why ? why : "unknown error";
        // The loader starts with the file's name, which the message gives already.
        if (result.Error.rfind(result.Path + ": ", 0) == 0)
            result.Error.erase(0, result.Path.size() + 2);
        return result;
    }
    result.Run = reinterpret_cast<TWindowRunEntry>(dlsym(handle, kWindowRunEntry));
    if (!result.Run) {
        const char* why = dlerror();
        result.Error = why ? why : "no entry";
    }
    return result;
}
