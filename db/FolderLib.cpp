#include "db/FolderLib.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

AnsiString GetDataFolder()
{
    namespace fs = std::filesystem;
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

bool MakeFolder(const AnsiString& Path)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::is_directory(fs::path(Path), ec))
        return true;
    return fs::create_directory(fs::path(Path), ec) && !ec;
}
