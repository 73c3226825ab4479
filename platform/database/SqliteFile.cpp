/*
 * Wraps the sqlite3 C API so that a file object owns the connection and a statement object owns
 * one prepared statement on it. A caller opens the file, prepares, binds, steps and then reads the
 * columns of the current row. SQLite's result codes become booleans or a three-way step result,
 * and the message is left on the connection for LastError to fetch. A failed open leaves no
 * connection to ask, so its message is kept in a string of its own.
 */
#include "platform/database/SqliteFile.h"

#include "platform/database/SqliteLibrary.h"

#include <sqlite3.h>

// ---- TSqliteFile

TSqliteFile::~TSqliteFile() { Close(); }

bool TSqliteFile::Open(const std::string& Path, TOpenMode Mode)
{
    Close();
    int flags = SQLITE_OPEN_READWRITE;
    if (Mode != TOpenMode::ReadWrite)
        flags |= SQLITE_OPEN_CREATE;
    if (Mode == TOpenMode::ReadWriteCreateNoLink)
        flags |= SQLITE_OPEN_NOFOLLOW;
    // Must come before the open, which starts the library: SQLite takes global settings only until
    // then.
    PrepareSqliteLibrary();
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(Path.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually hands back a handle even when the open fails, and the message lives in
        // it, so it is copied before the handle is closed.
        openError_ = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close(db);
        return false;
    }
    db_ = db;
    return true;
}

void TSqliteFile::Close()
{
    // A statement still alive keeps the file open until it is finalized, instead of leaking it.
    sqlite3_close_v2(db_);
    db_ = nullptr;
    openError_.clear();
}

void TSqliteFile::SetBusyTimeout(int Milliseconds) { sqlite3_busy_timeout(db_, Milliseconds); }

bool TSqliteFile::Execute(const char* Sql) { return sqlite3_exec(db_, Sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

std::string TSqliteFile::LastError() const { return db_ ? sqlite3_errmsg(db_) : openError_; }

// Keeps the low byte, the primary code: the extended code 266 gives 10. After a failed Open this
// is 0, though LastError has text.
int TSqliteFile::LastErrorCode() const { return db_ ? sqlite3_errcode(db_) & 0xff : 0; }

// ---- TSqliteStatement

TSqliteStatement::TSqliteStatement(TSqliteFile& File, const char* Sql)
{
    if (sqlite3_prepare_v2(File.db_, Sql, -1, &stmt_, nullptr) != SQLITE_OK)
        stmt_ = nullptr;
}

TSqliteStatement::~TSqliteStatement() { sqlite3_finalize(stmt_); }

void TSqliteStatement::BindText(int Index, std::string_view Value)
{
    sqlite3_bind_text(stmt_, Index, Value.data(), static_cast<int>(Value.size()), SQLITE_STATIC);
}

void TSqliteStatement::BindBlob(int Index, std::string_view Value)
{
    // SQLite binds a null pointer as NULL, and an empty view may hold one, hence the literal.
    sqlite3_bind_blob(stmt_, Index, Value.empty() ? "" : Value.data(), static_cast<int>(Value.size()),
                      SQLITE_STATIC);
}

void TSqliteStatement::BindInteger(int Index, std::int64_t Value) { sqlite3_bind_int64(stmt_, Index, Value); }

void TSqliteStatement::BindReal(int Index, double Value) { sqlite3_bind_double(stmt_, Index, Value); }

TSqliteStatement::TStep TSqliteStatement::Step()
{
    switch (sqlite3_step(stmt_)) {
    case SQLITE_ROW:
        return TStep::Row;
    case SQLITE_DONE:
        return TStep::Done;
    default:
        return TStep::Failed;
    }
}

bool TSqliteStatement::Run()
{
    const bool done = Step() == TStep::Done;
    Reset();
    return done;
}

void TSqliteStatement::Reset() { sqlite3_reset(stmt_); }

AnsiString TSqliteStatement::ColumnBytes(int Column) const
{
    const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt_, Column));
    // The pointer is null for NULL and for an empty blob alike, so both come back as an empty
    // string.
    return data ? AnsiString(data, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, Column))) : AnsiString();
}

std::int32_t TSqliteStatement::ColumnInt32(int Column) const { return sqlite3_column_int(stmt_, Column); }

double TSqliteStatement::ColumnReal(int Column) const { return sqlite3_column_double(stmt_, Column); }
