#pragma once
// A full disk, as SQLite sees it, without a file system of its own: while one
// lives, every SQLite connection the process opens may not grow its file
// past the size it has when opened (PRAGMA max_page_count), so a change that
// needs one more page fails with SQLITE_FULL, "database or disk is full".

#include <sqlite3.h>

namespace testsupport {

class SqliteSizeLimit {
public:
    SqliteSizeLimit() { sqlite3_auto_extension(reinterpret_cast<void (*)()>(&limit)); }
    ~SqliteSizeLimit() { sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&limit)); }
    SqliteSizeLimit(const SqliteSizeLimit&) = delete;
    SqliteSizeLimit& operator=(const SqliteSizeLimit&) = delete;

private:
    // A limit below the file's size is raised to it by SQLite itself.
    static int limit(sqlite3* Db, char** Error, const void* Api)
    {
        (void)Error;
        (void)Api;
        sqlite3_exec(Db, "PRAGMA max_page_count = 1", nullptr, nullptr, nullptr);
        return SQLITE_OK;
    }
};

}  // namespace testsupport
