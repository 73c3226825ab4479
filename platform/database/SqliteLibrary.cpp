#include "platform/database/SqliteLibrary.h"

#include <sqlite3.h>

#include <mutex>

void PrepareSqliteLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // No page cache reserved up front for each connection (by default some
        // 90 KB, written through at the first read): the program's files are
        // small, and its three connections would hold that memory for nothing.
        // Pages are still cached as they are read. Refused, harmlessly, when
        // the library was started before.
        (void)sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0);
    });
}
