#pragma once
// Connection and recordset on an SQLite 3 file, reached through a connection
// string "Provider=...;Data Source=...;" and statements in the Jet dialect:
// double-quoted texts, numbers and #yyyy/mm/dd hh:mm:ss# date-times. Every
// literal is bound as a parameter, so no value can ever act as SQL.

#include "platform/core/AnsiStrings.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Persistent.h"
#include "platform/database/StoredValue.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
class TDBRecordset;

// The one provider name the connection knows.
inline constexpr std::string_view JetProviderName = "Microsoft.Jet.OLEDB.4.0";
// How long a statement waits for a file that another process holds locked.
inline constexpr int DatabaseBusyTimeoutMs = 3000;

// One busy time-out shared by every connection opened while it lives (on
// this thread), instead of one per statement: a series of steps against a
// file that another process holds locked then waits TimeoutMs in all, and
// each step after that gives up at once. Scopes do not nest.
class TDBSharedBusyWait {
public:
    explicit TDBSharedBusyWait(int TimeoutMs = DatabaseBusyTimeoutMs);
    ~TDBSharedBusyWait();
    TDBSharedBusyWait(const TDBSharedBusyWait&) = delete;
    TDBSharedBusyWait& operator=(const TDBSharedBusyWait&) = delete;

    // The wait of this thread; nil outside any.
    static TDBSharedBusyWait* Current();
    // SQLite's busy handler for a connection opened inside the wait; Data is
    // the wait. Answers 0 (give up) once the time is spent.
    static int Handler(void* Data, int Count);

    // How often a locked file was met, and how often of these the time was
    // already spent, so that the step gave up without waiting.
    int Busy() const { return busy_; }
    int GaveUp() const { return gaveUp_; }

private:
    std::chrono::steady_clock::time_point deadline_;
    TDBSharedBusyWait* outer_;
    // Read by tests from another thread.
    std::atomic<int> busy_{0};
    std::atomic<int> gaveUp_{0};
};

// Provider and Data Source of a connection string.
struct TDBConnectionParams {
    AnsiString Provider;
    AnsiString DataSource;
};
// "Provider=...;Data Source=...;" for a file path of any bytes: a path that
// holds ";", a quote or outer blanks goes between double quotes (a double
// quote inside written twice), so that it comes back whole.
AnsiString JetConnectionString(std::string_view Provider, std::string_view DataSource);
// Parses "Key=Value;" pairs (keys without regard to letter case); a value
// between double or single quotes is taken byte for byte. Raises
// EDatabaseError for a provider other than JetProviderName, no Data Source,
// or a quoted value that does not end.
TDBConnectionParams ParseConnectionString(std::string_view ConnectionString);
// The longest file path, in bytes, that SQLite opens.
std::size_t DatabasePathLimit();

class TDBConnection : public TObject {
public:
    TDBConnection();
    ~TDBConnection() override;

    AnsiString ConnectionString;
    // How long the opening and each statement wait for a file that another
    // process holds locked, outside a TDBSharedBusyWait; set before Open.
    int BusyTimeoutMs = DatabaseBusyTimeoutMs;

    // Names the file by its path and provider directly; from then on
    // ConnectionString is not read. A path can hold any bytes (";", "=",
    // quotes, blanks, non-UTF-8), so it must never travel inside a string
    // that is parsed again. Raises EDatabaseError for a provider other than
    // JetProviderName or an empty path.
    void SetTarget(const TDBConnectionParams& Target);

    // Opens the existing database file named by Data Source. Raises
    // EDatabaseError for an unknown provider, a missing file, a file that is
    // not a database, or one that stays locked longer than the busy timeout.
    void Open();
    // Creates a new, empty database file; raises EDatabaseError when the file
    // already exists or cannot be made. The connection stays open. Schema
    // (statements built by this layer from quoted names only) runs in the one
    // transaction that writes the file's header: a new file gets its tables
    // whole or none.
    void CreateNew(const std::vector<std::string>& Schema = {});
    // Closes when open; closing twice is harmless.
    void Close();
    // From now on each statement waits for a locked file on its own busy
    // time-out: for a connection kept open after the shared wait it was
    // opened in has ended.
    void LeaveSharedBusyWait();
    bool Connected() const { return db_ != nullptr; }

    // Runs one statement of the Jet dialect. Returns the rows of a query (an
    // empty, closed recordset for other statements); RecordsAffected receives
    // the number of changed rows. Raises EDatabaseError on any failure,
    // including a closed connection (naming why it could not be opened).
    std::unique_ptr<TDBRecordset> Execute(std::string_view CommandText, int& RecordsAffected, int Options = 0);

    // Runs a schema statement built by this layer from quoted names only.
    void ExecuteSchema(const std::string& Sql);
    // Runs such statements in one transaction: all or none.
    void ExecuteSchemaInTransaction(const std::vector<std::string>& Statements);

    // Runs one statement of SQLite's own dialect with its "?" parameters bound to Params
    // exactly (type and bytes); for names the caller has quoted. Returns the number of
    // changed rows; raises EDatabaseError on any failure.
    int ExecuteExact(const std::string& Sql, const std::vector<TDBValue>& Params);

    // The open file's path, for messages.
    const AnsiString& DataSource() const { return dataSource_; }
    sqlite3* Handle() const { return db_; }

    // Raises EDatabaseError with Context and SQLite's message for the open file.
    [[noreturn]] void Fail(std::string_view Context) const;
    // Raises EDatabaseError of the kind of ResultCode (an SQLite result code)
    // with Context and Message, SQLite's words for it.
    [[noreturn]] void Raise(int ResultCode, const std::string& Message, std::string_view Context) const;

private:
    friend class TDBStatement;
    // The target given by SetTarget, else the one parsed from ConnectionString.
    TDBConnectionParams target() const;
    void openFile(int Flags);
    // The error of the failed open, so that a statement on the closed
    // connection tells why it could not be opened.
    [[noreturn]] void notOpen() const;

    sqlite3* db_ = nullptr;
    std::optional<TDBConnectionParams> target_;
    AnsiString dataSource_;
    std::optional<EDatabaseError> openFailure_;
};

class TDBRecordset;

// A statement of SQLite's own dialect made once and run many times, each time with its
// "?" parameters bound exactly (as TDBConnection::ExecuteExact). The connection must stay
// open while it lives.
class TDBExactStatement {
public:
    // Raises EDatabaseError when the statement is refused.
    TDBExactStatement(TDBConnection& Connection, const std::string& Sql);
    ~TDBExactStatement();
    TDBExactStatement(const TDBExactStatement&) = delete;
    TDBExactStatement& operator=(const TDBExactStatement&) = delete;

    // Returns the number of changed rows; raises EDatabaseError on any failure.
    int Run(const std::vector<TDBValue>& Params);

private:
    TDBConnection& connection_;
    sqlite3_stmt* stmt_ = nullptr;
};

// One column of a recordset, read from its current row.
class TDBField {
public:
    TDBField(TDBRecordset* Owner, int Column, AnsiString Name);

    const AnsiString& Name() const { return name_; }
    bool IsNull() const;
    // Code page 932 text: text stored as UTF-8 is converted back, raw bytes
    // come back unchanged, numbers as decimal text.
    AnsiString AsString() const;
    // Raises EDatabaseError when the value is no whole number of 32 bits.
    std::int32_t AsInteger() const;
    // Raises EDatabaseError when the value is no date-time.
    TDateTime AsDateTime() const;
    // Raises EDatabaseError when the value is no truth value.
    bool AsBoolean() const;
    // The value exactly as stored.
    TDBValue Value() const;

private:
    int columnType() const;
    TDBRecordset* owner_;
    int column_;
    AnsiString name_;
};

// The rows of one query, read forward only.
class TDBRecordset : public TObject {
public:
    ~TDBRecordset() override;

    bool Eof() const { return eof_; }
    void MoveNext();
    // The column named Name (without regard to letter case); raises
    // EDatabaseError when the query has no such column.
    TDBField& Fields(std::string_view Name);
    int FieldCount() const { return static_cast<int>(fields_.size()); }
    // The column at Index, 0 to FieldCount()-1, in the query's order.
    TDBField& FieldAt(int Index) { return fields_.at(static_cast<std::size_t>(Index)); }
    void Close();
    bool Active() const { return stmt_ != nullptr; }

private:
    friend class TDBConnection;
    friend class TDBField;
    TDBRecordset(const TDBConnection* Connection, sqlite3_stmt* Stmt);
    void step();

    const TDBConnection* connection_;
    sqlite3_stmt* stmt_;
    std::vector<TDBField> fields_;
    std::size_t lastField_ = 0;
    bool eof_ = true;
};

// A statement prepared once on an open connection and run again and again
// with new values: SQLite's own dialect with ? parameters, bound by position
// (from 1), values read by column position (from 0) with the conversions of
// TDBField. It belongs to its connection, which must stay open while it lives.
class TDBStatement {
public:
    // Raises EDatabaseError when the connection is closed or refuses Sql.
    TDBStatement(TDBConnection& Connection, std::string_view Sql);
    ~TDBStatement();
    TDBStatement(const TDBStatement&) = delete;
    TDBStatement& operator=(const TDBStatement&) = delete;

    // Code page 932 text, stored as the connection stores a text literal.
    void BindText(int Index, std::string_view Value);
    void BindInteger(int Index, std::int64_t Value);
    // Text as it is (a date-time in SQLite's form).
    void BindPlainText(int Index, std::string_view Value);

    // Runs a statement that gives no rows; answers the rows it changed and
    // is ready for new values. Raises EDatabaseError when it fails.
    int Execute();
    // Steps a query to its next row; false after the last (then it is ready
    // to run again). Raises EDatabaseError when reading fails.
    bool Next();
    // Ends a query before its last row, ready to run again.
    void Reset();

    // The values of the current row, as TDBField converts them.
    bool IsNull(int Column) const;
    AnsiString AsString(int Column) const;
    std::int32_t AsInteger(int Column) const;
    TDateTime AsDateTime(int Column) const;
    bool AsBoolean(int Column) const;
    // AsString into Value, its room kept: for one record read row after row.
    void ReadString(int Column, AnsiString& Value) const;

private:
    TDBConnection& connection_;
    sqlite3_stmt* stmt_ = nullptr;
};
