#pragma once
// A plain SQLite 3 file of the program's own layout, and statements prepared
// on it: parameters bound by position, columns read by position, no dialect
// and no text conversion. Failures are answered rather than raised, so that a
// caller for which the file is optional can simply stop using it;
// LastError gives SQLite's words for the last one.

#include "platform/core/AnsiStrings.h"

#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

class TSqliteFile {
public:
    enum class TOpenMode {
        ReadWrite,        // the file must exist
        ReadWriteCreate,  // made when missing
        // Made when missing; a symbolic link is not followed (the open fails).
        ReadWriteCreateNoLink,
    };

    TSqliteFile() = default;
    ~TSqliteFile();
    TSqliteFile(const TSqliteFile&) = delete;
    TSqliteFile& operator=(const TSqliteFile&) = delete;

    // Opens Path (closing any file open before); false when it cannot be.
    bool Open(const std::string& Path, TOpenMode Mode);
    // Closes when open; every statement must be gone by then.
    void Close();
    bool IsOpen() const { return db_ != nullptr; }

    // How long a statement waits for a file another process holds locked.
    void SetBusyTimeout(int Milliseconds);
    // Runs one or more statements of SQL text; false on the first failure.
    bool Execute(const char* Sql);
    // SQLite's message for the last failure on this file (also of a failed
    // Open); empty once closed.
    std::string LastError() const;
    // SQLite's primary result code of the last failure (SQLITE_CORRUPT, ...);
    // 0 once closed.
    int LastErrorCode() const;

private:
    friend class TSqliteStatement;
    sqlite3* db_ = nullptr;
    std::string openError_;
};

// One prepared statement on an open file, finalized when it goes. Bound texts
// and blobs are not copied: they must stay as they are until the statement
// has run (Step or Run) and been reset.
class TSqliteStatement {
public:
    enum class TStep { Row, Done, Failed };

    // A statement that failed to prepare is false and does nothing.
    TSqliteStatement(TSqliteFile& File, const char* Sql);
    ~TSqliteStatement();
    TSqliteStatement(const TSqliteStatement&) = delete;
    TSqliteStatement& operator=(const TSqliteStatement&) = delete;

    explicit operator bool() const { return stmt_ != nullptr; }

    // Parameters count from 1.
    void BindText(int Index, std::string_view Value);
    // Bytes kept as they are; an empty value is an empty blob, not NULL.
    void BindBlob(int Index, std::string_view Value);
    void BindInteger(int Index, std::int64_t Value);
    void BindReal(int Index, double Value);

    TStep Step();
    // Steps once, expecting no row, and resets for the next run with new
    // bindings; true when the statement ran to its end.
    bool Run();
    void Reset();

    // Columns of the current row, counting from 0.
    AnsiString ColumnBytes(int Column) const;
    std::int32_t ColumnInt32(int Column) const;
    double ColumnReal(int Column) const;

private:
    sqlite3_stmt* stmt_ = nullptr;
};
