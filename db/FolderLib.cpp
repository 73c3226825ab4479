#include "db/FolderLib.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace {

// Set once by the command line before any list exists; empty: the XDG folder.
AnsiString& chosenFolder()
{
    static AnsiString folder;
    return folder;
}

}  // namespace

AnsiString GetDataFolder()
{
    namespace fs = std::filesystem;
    if (!chosenFolder().empty())
        return chosenFolder();
    fs::path base;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // Relative values are to be ignored, as the XDG rules say.
    if (xdg && *xdg == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        base = fs::path(home && *home ? home : "/") / ".local" / "share";
    }
    // Like the shell's create flag: make the common folder when it is missing.
    std::error_code ec;
    fs::create_directories(base, ec);
    AnsiString path = base.string();
    if (path.empty() || path.back() != '/')
        path += '/';
    return path + "Pemvik/";
}

bool UseDataFolder(const AnsiString& Folder, AnsiString& Error)
{
    namespace fs = std::filesystem;
    const fs::path path(Folder);
    if (!path.is_absolute()) {
        Error = "not an absolute path";
        return false;
    }
    std::error_code ec;
    if (!fs::is_directory(path, ec)) {
        if (fs::exists(path, ec)) {
            Error = "not a folder";
            return false;
        }
        if (!fs::create_directories(path, ec) || ec) {
            Error = ec ? ec.message() : AnsiString("cannot be made");
            return false;
        }
    }
    AnsiString folder = path.lexically_normal().string();
    if (folder.back() != '/')
        folder += '/';
    chosenFolder() = folder;
    return true;
}

void ForgetDataFolder() { chosenFolder().clear(); }

bool MakeFolder(const AnsiString& Path)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::is_directory(fs::path(Path), ec))
        return true;
    return fs::create_directory(fs::path(Path), ec) && !ec;
}
