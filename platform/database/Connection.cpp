/*
 * Opens SQLite files, runs SQL on them and converts between the program's code page 932 strings
 * and the UTF-8 text in the file. Execute has RewriteJetSql turn a Jet statement into SQLite SQL
 * with parameters and returns a recordset already on its first row. TDBStatement and
 * TDBExactStatement take SQLite SQL as it is, the latter binding values without conversion. Errors
 * from opening, preparing and stepping become EDatabaseError with a kind from faultOf; their code
 * and text are read before any cleanup can change them. Recordsets and statements refer to their
 * connection, which must outlive their use.
 */
#include "platform/database/Connection.h"

#include "platform/core/CodePage.h"
#include "platform/core/Cp932Table.h"
#include "platform/core/Exceptions.h"
#include "platform/database/JetSql.h"
#include "platform/database/SqliteLibrary.h"

#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>
#include <thread>

namespace {

bool isAscii(std::string_view S)
{
    // The bytes are taken as unsigned, because with a signed char those from 0x80 up would be
    // negative and pass the test.
    for (unsigned char c : S)
        if (c >= 0x80)
            return false;
    return true;
}

// Valid code page 932 goes in as UTF-8 text so that other tools can read it;
// anything that would not come back byte for byte is kept as raw bytes.
void bindText(sqlite3_stmt* st, int index, std::string_view value)
{
    // ASCII is the same in both encodings, so such text needs no conversion.
    if (isAscii(value)) {
        sqlite3_bind_text(st, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
        return;
    }
    if (auto utf8 = Cp932ToUtf8(value)) {
        // Two codes can mean one character: 87 90 and 81 E0 both decode to U+2252, and only one of
        // them can come back. Text with the other goes in as a blob, which columnString returns
        // byte for byte.
        const auto back = Utf8ToCp932(*utf8);
        if (back && *back == value) {
            sqlite3_bind_text(st, index, utf8->data(), static_cast<int>(utf8->size()), SQLITE_TRANSIENT);
            return;
        }
    }
    sqlite3_bind_blob(st, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
}

// Tries the strict conversion first and falls back to the lossy one for text that code page 932
// cannot hold.
AnsiString fromUtf8(std::string_view utf8)
{
    if (isAscii(utf8))
        return AnsiString(utf8);
    if (auto cp = Utf8ToCp932(utf8))
        return std::move(*cp);
    return Utf8ToCp932Lossy(utf8);
}

// The same into Out.
void fromUtf8(std::string_view utf8, AnsiString& Out)
{
    // Writing into Out lets a caller reuse one string's storage over many rows. What the table
    // cannot convert takes the slower path, which replaces whatever Out holds.
    if (isAscii(utf8))
        Out.assign(utf8);
    else if (!Cp932TableFromUtf8(utf8, Out))
        Out = fromUtf8(utf8);
}

// Binds the parameters in list order from index 1, as SQLite counts. Execute compares their number
// with the statement's before it calls this. Date-times are bound as the text they carry, without
// conversion.
void bindParams(sqlite3_stmt* st, const std::vector<TJetParam>& params)
{
    int index = 1;
    for (const TJetParam& p : params) {
        switch (p.kind) {
        case TJetParam::Text:
            bindText(st, index, p.text);
            break;
        case TJetParam::Integer:
            sqlite3_bind_int64(st, index, p.integer);
            break;
        case TJetParam::Real:
            sqlite3_bind_double(st, index, p.real);
            break;
        case TJetParam::DateTime:
            sqlite3_bind_text(st, index, p.text.data(), static_cast<int>(p.text.size()), SQLITE_TRANSIENT);
            break;
        }
        ++index;
    }
}

// The kind of an SQLite result code (extended or primary), as far as the
// user can act on it. SQLite has no code of its own for a missing table or
// column; its message tells.
TDatabaseFault faultOf(int rc, std::string_view message)
{
    // Has to come before the mask below: this extended code is 1544, and 1544 & 0xFF is 8, plain
    // SQLITE_READONLY, which would be reported as a read-only file.
    if (rc == SQLITE_READONLY_DIRECTORY)
        return TDatabaseFault::CannotOpen;
    // The low byte of an extended code is its primary code, so both forms end up in the same case.
    switch (rc & 0xFF) {
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return TDatabaseFault::CannotOpen;
    case SQLITE_READONLY:
        return TDatabaseFault::ReadOnly;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return TDatabaseFault::NotADatabase;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return TDatabaseFault::Locked;
    case SQLITE_FULL:
        return TDatabaseFault::DiskFull;
    case SQLITE_IOERR:
        return TDatabaseFault::IoError;
    case SQLITE_ERROR:
        if (message.rfind("no such table", 0) == 0 || message.rfind("no such column", 0) == 0 ||
            message.find("has no column named") != std::string_view::npos)
            return TDatabaseFault::SchemaMissing;
        return TDatabaseFault::Other;
    default:
        return TDatabaseFault::Other;
    }
}

// Tells whether the text SQLite left unread after the first statement holds anything more. "SELECT
// 1; " passes, while "SELECT 1; SELECT 2" leaves " SELECT 2" and fails. A null tail counts as
// empty.
bool onlySeparators(const char* tail)
{
    for (; tail && *tail; ++tail)
        if (*tail != ';' && *tail != ' ' && *tail != '\t' && *tail != '\r' && *tail != '\n')
            return false;
    return true;
}

// "y-m-d[ h:n[:s]]" or with "/" between the date parts.
bool parseDateTime(std::string_view text, TDateTime& value)
{
    const std::string t(Trim(text));
    int y = 0, m = 0, d = 0, h = 0, n = 0, s = 0, used = 0;
    char s1 = 0, s2 = 0;
    // %n stores the number of characters read but does not count as a conversion, so five means
    // that all date parts matched. "2024/1/5 9:30" sets used to 8 and leaves "9:30". Mixed
    // separators as in "2024-1/5" are refused.
    if (std::sscanf(t.c_str(), "%4d%c%2d%c%2d%n", &y, &s1, &m, &s2, &d, &used) != 5 || s1 != s2 ||
        (s1 != '-' && s1 != '/'))
        return false;
    const std::string rest(Trim(std::string_view(t).substr(static_cast<std::size_t>(used))));
    if (!rest.empty()) {
        int tused = 0;
        // tused is set after the minutes and again after the seconds, so it marks the end of what
        // matched. "9:30" gives two conversions and tused 4, its whole length; "9:30x" also stops
        // at 4 but is 5 long and is refused.
        const int f = std::sscanf(rest.c_str(), "%2d:%2d%n:%2d%n", &h, &n, &tused, &s, &tused);
        if (f < 2 || static_cast<std::size_t>(tused) != rest.size())
            return false;
    }
    if (y < 1 || m < 1 || m > 12 || d < 1 || d > 31 || h < 0 || h > 23 || n < 0 || n > 59 || s < 0 || s > 59)
        return false;
    value = EncodeDateTime(y, m, d, h, n, s);
    return true;
}

}  // namespace

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A value that the plain form would cut or trim: it goes between quotes.
bool needsQuotes(std::string_view Value)
{
    // ParseConnectionString trims plain values and ends them at ";", and takes a leading quote of
    // either kind as the start of a quoted value.
    if (Value.empty() || isBlank(Value.front()) || isBlank(Value.back()))
        return true;
    return Value.find_first_of(";\"'") != std::string_view::npos;
}

}  // namespace

AnsiString JetConnectionString(std::string_view Provider, std::string_view DataSource)
{
    AnsiString value;
    if (needsQuotes(DataSource)) {
        value = "\"";
        for (char c : DataSource) {
            value += c;
            if (c == '"')
                value += c;
        }
        value += "\"";
    } else {
        value = AnsiString(DataSource);
    }
    return "Provider=" + AnsiString(Provider) + ";Data Source=" + value + ";";
}

// Takes one key and value per turn, with pos at the start of the next part. In "Provider=P;Data
// Source=a.db" the first part ends at the ";" at 10 and the next starts at 11. Unknown keys are
// skipped, and of a repeated key the last one counts. Throws unless the provider is the known one
// and a data source is named.
TDBConnectionParams ParseConnectionString(std::string_view ConnectionString)
{
    TDBConnectionParams params;
    bool haveProvider = false;
    const std::size_t size = ConnectionString.size();
    std::size_t pos = 0;
    while (pos < size) {
        // Searching single bytes is enough: the second byte of a code page 932 character is at
        // least 0x40, above "=", ";" and both quotes.
        const std::size_t eq = ConnectionString.find('=', pos);
        const std::size_t semi = ConnectionString.find(';', pos);
        // The ";" comes before the next "=", which therefore belongs to a later part.
        if (eq == std::string_view::npos || (semi != std::string_view::npos && semi < eq)) {
            // A part without "=": nothing to take.
            if (semi == std::string_view::npos)
                break;
            pos = semi + 1;
            continue;
        }
        const AnsiString key = Trim(ConnectionString.substr(pos, eq - pos));
        std::size_t at = eq + 1;
        while (at < size && isBlank(ConnectionString[at]))
            ++at;
        AnsiString value;
        if (at < size && (ConnectionString[at] == '"' || ConnectionString[at] == '\'')) {
            // A quoted value holds every byte up to its closing quote; the
            // quote itself is written twice inside.
            const char quote = ConnectionString[at++];
            bool closed = false;
            while (at < size) {
                const char c = ConnectionString[at++];
                if (c == quote) {
                    // Two quotes in a row stand for one and do not end the value: "a""b" yields
                    // a"b.
                    if (at < size && ConnectionString[at] == quote) {
                        value += quote;
                        ++at;
                        continue;
                    }
                    closed = true;
                    break;
                }
                value += c;
            }
            // Blanks may follow the closing quote, but then the part must end. Anything else is
            // refused rather than dropped, since a path cut short could name another file.
            while (at < size && isBlank(ConnectionString[at]))
                ++at;
            if (!closed || (at < size && ConnectionString[at] != ';'))
                throw EDatabaseError("The connection string is malformed: a quoted value of \"" + key +
                                     "\" does not end");
            // Steps over the ";". At the end of the string pos becomes size + 1, which ends the
            // loop.
            pos = at + 1;
        } else {
            // semi was searched from pos and lies after eq here, so it ends this plain value.
            const std::size_t end = semi == std::string_view::npos ? size : semi;
            value = Trim(ConnectionString.substr(eq + 1, end - eq - 1));
            pos = end + 1;
        }
        if (SameText(key, "Provider")) {
            params.Provider = value;
            haveProvider = true;
        } else if (SameText(key, "Data Source")) {
            params.DataSource = value;
        }
    }
    // A string without any provider is refused like one with a wrong provider.
    if (!haveProvider || !SameText(params.Provider, JetProviderName))
        throw EDatabaseError("The database provider \"" + params.Provider + "\" is not known; only \"" +
                             std::string(JetProviderName) + "\" is");
    if (params.DataSource.empty())
        throw EDatabaseError("The connection names no database file (Data Source)");
    return params;
}

std::size_t DatabasePathLimit()
{
    // Looking up the file system starts the library: it must be set up first.
    PrepareSqliteLibrary();
    const sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    return vfs ? static_cast<std::size_t>(vfs->mxPathname) : 512;
}

// ---- TDBSharedBusyWait

namespace {
// One pointer per thread: connections opened on another thread do not see this thread's wait.
thread_local TDBSharedBusyWait* currentWait = nullptr;
}  // namespace

// Fixes one deadline for all connections opened on this thread while the object lives. With 5000
// ms, a first lock that took 3000 leaves 2000 for the rest, where a timeout per connection would
// start anew each time. The wait that was current is remembered, so waits can nest.
TDBSharedBusyWait::TDBSharedBusyWait(int TimeoutMs)
    : deadline_(std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs)), outer_(currentWait)
{
    currentWait = this;
}

// Puts the outer wait back, which is right only if waits end on their own thread and in reverse
// order of creation, as local objects do.
TDBSharedBusyWait::~TDBSharedBusyWait() { currentWait = outer_; }

TDBSharedBusyWait* TDBSharedBusyWait::Current() { return currentWait; }

// SQLite calls this when it meets a lock, with Count telling how often it has already asked about
// the same lock. Returning 1 makes it try again; 0 makes the call fail as busy.
int TDBSharedBusyWait::Handler(void* Data, int Count)
{
    auto* wait = static_cast<TDBSharedBusyWait*>(Data);
    // A connection kept open past its wait's life waits no more.
    if (wait != currentWait)
        return 0;
    // Count is 0 on the first call for a lock, so busy_ counts the locks met and not the retries.
    if (Count == 0)
        ++wait->busy_;
    const auto now = std::chrono::steady_clock::now();
    if (now >= wait->deadline_) {
        // Counts just those locks that were met after the deadline and so got no waiting at all.
        if (Count == 0)
            ++wait->gaveUp_;
        return 0;
    }
    // Short sleeps at first, as SQLite's own timeout does, so that a lock
    // held only for a moment costs little.
    static constexpr int steps[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
    constexpr int stepCount = static_cast<int>(sizeof steps / sizeof steps[0]);
    // Count 3 sleeps 10 ms; from Count 11 on every sleep is 100 ms.
    const auto step = std::chrono::milliseconds(steps[Count < stepCount ? Count : stepCount - 1]);
    // Never sleeps past the deadline: with 30 ms left, a step of 100 becomes 30, and the next call
    // gives up.
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(step, wait->deadline_ - now));
    return 1;
}

// ---- TDBConnection

TDBConnection::TDBConnection() = default;

TDBConnection::~TDBConnection() { Close(); }

// Reads the last error of the connection, so it must directly follow the failed call; another
// SQLite call in between could replace the error.
void TDBConnection::Fail(std::string_view Context) const
{
    if (!db_)
        notOpen();
    Raise(sqlite3_extended_errcode(db_), sqlite3_errmsg(db_), Context);
}

// For callers that have to finalize or reset a statement first: they save code and message
// beforehand and pass them in.
void TDBConnection::Raise(int ResultCode, const std::string& message, std::string_view Context) const
{
    throw EDatabaseError(faultOf(ResultCode, message), dataSource_, message,
                         std::string(Context) + " (database \"" + dataSource_ + "\"): " + message);
}

// After a failed open, later calls report why it failed instead of just that nothing is open.
void TDBConnection::notOpen() const
{
    if (openFailure_)
        throw EDatabaseError(*openFailure_, openFailure_->Task(),
                             std::string("The database is not open: ") + openFailure_->what());
    throw EDatabaseError(TDatabaseFault::CannotOpen, dataSource_, "not open", "The database is not open");
}

void TDBConnection::SetTarget(const TDBConnectionParams& Target)
{
    if (!SameText(Target.Provider, JetProviderName))
        throw EDatabaseError("The database provider \"" + Target.Provider + "\" is not known; only \"" +
                             std::string(JetProviderName) + "\" is");
    if (Target.DataSource.empty())
        throw EDatabaseError("The connection names no database file (Data Source)");
    // From now on target() uses this and ignores ConnectionString. The path is taken as it is,
    // with no quoting or parsing.
    target_ = Target;
}

TDBConnectionParams TDBConnection::target() const
{
    return target_ ? *target_ : ParseConnectionString(ConnectionString);
}

// Opens the target and proves it usable. An earlier connection is closed first and an earlier
// failure forgotten; a new EDatabaseError is kept for notOpen and thrown on.
void TDBConnection::openFile(int Flags)
{
    Close();
    openFailure_.reset();
    try {
        const TDBConnectionParams params = target();
        // Set before the open, so that later errors name the file even when it could not be
        // opened.
        dataSource_ = params.DataSource;
        // SQLite would only say that it cannot open the file.
        if (params.DataSource.size() > DatabasePathLimit()) {
            const std::string message = "the path is " + std::to_string(params.DataSource.size()) +
                                        " bytes long; SQLite opens paths of at most " +
                                        std::to_string(DatabasePathLimit()) + " bytes";
            throw EDatabaseError(TDatabaseFault::CannotOpen, params.DataSource, message,
                                 "Cannot open the database \"" + params.DataSource + "\": " + message);
        }
        sqlite3* db = nullptr;
        // A connection belongs to the one object that opened it and is used
        // on one thread at a time: SQLite need not lock it around every call.
        const int rc = sqlite3_open_v2(params.DataSource.c_str(), &db, Flags | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK) {
            // SQLite usually hands back a connection even when opening failed, and it holds the
            // precise error. It still has to be closed, after the error was read; closing a null
            // one does nothing.
            const int code = db ? sqlite3_extended_errcode(db) : rc;
            const std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
            sqlite3_close(db);
            throw EDatabaseError(faultOf(code, message), params.DataSource, message,
                                 "Cannot open the database \"" + params.DataSource + "\": " + message);
        }
        db_ = db;
        // Double-quoted texts are values in our dialect; never let SQLite take
        // an unknown one for a name or the other way round.
        sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
        sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
        // A connection has one busy handler, and setting a timeout replaces it, so it is either
        // the shared wait or a timeout of its own.
        if (TDBSharedBusyWait* shared = TDBSharedBusyWait::Current())
            sqlite3_busy_handler(db_, &TDBSharedBusyWait::Handler, shared);
        else
            sqlite3_busy_timeout(db_, BusyTimeoutMs);
        // Opening is lazy; reading the schema shows at once whether the file
        // is a database and whether another process holds it locked.
        sqlite3_stmt* st = nullptr;
        // count(*) gives one row even for an empty schema, so anything but SQLITE_ROW below is a
        // failure.
        int vrc = sqlite3_prepare_v2(db_, "SELECT count(*) FROM sqlite_schema", -1, &st, nullptr);
        if (vrc == SQLITE_OK)
            vrc = sqlite3_step(st);
        // Saved before the statement is finalized and the connection closed, as both would lose
        // the error.
        const int code = sqlite3_extended_errcode(db_);
        const std::string message = sqlite3_errmsg(db_);
        sqlite3_finalize(st);
        if (vrc != SQLITE_ROW) {
            Close();
            throw EDatabaseError(faultOf(code, message), params.DataSource, message,
                                 "Cannot open the database \"" + params.DataSource + "\": " + message);
        }
    } catch (const EDatabaseError& e) {
        openFailure_ = e;
        throw;
    }
}

// Without the create flag a missing file is an error and does not turn into a new, empty database.
void TDBConnection::Open() { openFile(SQLITE_OPEN_READWRITE); }

void TDBConnection::CreateNew(const std::vector<std::string>& Schema)
{
    Close();
    const TDBConnectionParams params = target();
    std::error_code ec;
    // An existing file is refused, since opening it with the create flag would just open it. If
    // the check itself fails, exists returns false and the open below reports the trouble.
    if (std::filesystem::exists(std::filesystem::path(params.DataSource), ec))
        throw EDatabaseError(TDatabaseFault::Other, params.DataSource, "file exists",
                             "Cannot create the database \"" + params.DataSource + "\": the file already exists");
    openFile(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    // Writes the file header, so that the new file is a database at once,
    // and its tables in the same transaction.
    std::vector<std::string> statements{"PRAGMA application_id = 1348824438"};
    statements.insert(statements.end(), Schema.begin(), Schema.end());
    ExecuteSchemaInTransaction(statements);
}

// Runs all statements or none. They must not begin or end a transaction themselves.
void TDBConnection::ExecuteSchemaInTransaction(const std::vector<std::string>& Statements)
{
    // IMMEDIATE takes the write lock at once, so a conflict with another writer shows before any
    // statement has run. It stands outside the try because, if it fails, there is nothing to roll
    // back.
    ExecuteSchema("BEGIN IMMEDIATE");
    try {
        for (const std::string& sql : Statements)
            ExecuteSchema(sql);
        ExecuteSchema("COMMIT");
    } catch (...) {
        // Run directly and its result ignored: SQLite may already have rolled back by itself, and
        // an error from here must not replace the one being thrown.
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

// For a connection that stays open after the shared wait under which it was opened. Its handler
// would then return 0 at every lock; this puts an ordinary timeout in its place.
void TDBConnection::LeaveSharedBusyWait()
{
    if (db_)
        sqlite3_busy_timeout(db_, DatabaseBusyTimeoutMs);
}

void TDBConnection::Close()
{
    if (db_) {
        // With statements still unfinalized, the _v2 form keeps the SQLite connection alive until
        // the last one is gone, so a recordset can still be closed after its connection.
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
}

// Runs Sql as it stands, without the Jet rewriting. It may hold several statements, and any rows
// they return are dropped.
void TDBConnection::ExecuteSchema(const std::string& Sql)
{
    if (!db_)
        notOpen();
    char* error = nullptr;
    if (sqlite3_exec(db_, Sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        const int code = sqlite3_extended_errcode(db_);
        // The text is copied before SQLite's buffer is freed. Without a buffer the connection's
        // last message serves.
        const std::string message = error ? error : sqlite3_errmsg(db_);
        sqlite3_free(error);
        throw EDatabaseError(faultOf(code, message), dataSource_, message,
                             "The database \"" + dataSource_ + "\" refused a change of its tables: " + message);
    }
}

// Runs one Jet statement. A query is handed over to the recordset, which finalizes it, and
// RecordsAffected stays 0. Anything else runs to its end here and returns a recordset without a
// statement. The last argument is ignored.
std::unique_ptr<TDBRecordset> TDBConnection::Execute(std::string_view CommandText, int& RecordsAffected, int)
{
    RecordsAffected = 0;
    if (!db_)
        notOpen();
    const TJetStatement statement = RewriteJetSql(CommandText);
    sqlite3_stmt* st = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db_, statement.Sql.data(), static_cast<int>(statement.Sql.size()), &st, &tail) !=
        SQLITE_OK)
        Fail("The statement was refused");
    // Text of nothing but blanks or comments prepares without an error and without a statement.
    if (!st)
        throw EDatabaseError("The statement is empty");
    // SQLite compiles just the first statement, so more text after it would silently not run. The
    // parameter counts must agree too, or values would go unbound.
    if (!onlySeparators(tail) || sqlite3_bind_parameter_count(st) != static_cast<int>(statement.Params.size())) {
        sqlite3_finalize(st);
        throw EDatabaseError("Only one statement can run at a time");
    }
    bindParams(st, statement.Params);
    // The recordset makes the first step, so an error on the first row comes out of this call.
    if (sqlite3_column_count(st) > 0)
        return std::unique_ptr<TDBRecordset>(new TDBRecordset(this, st));
    const int rc = sqlite3_step(st);
    if (rc != SQLITE_DONE) {
        const int code = sqlite3_extended_errcode(db_);
        const std::string message = sqlite3_errmsg(db_);
        sqlite3_finalize(st);
        Raise(code, message, "The statement failed");
    }
    sqlite3_finalize(st);
    RecordsAffected = sqlite3_changes(db_);
    return std::unique_ptr<TDBRecordset>(new TDBRecordset(this, nullptr));
}

// For a single run; to repeat a statement, keep a TDBExactStatement and save preparing it each
// time.
int TDBConnection::ExecuteExact(const std::string& Sql, const std::vector<TDBValue>& Params)
{
    TDBExactStatement statement(*this, Sql);
    return statement.Run(Params);
}

TDBExactStatement::TDBExactStatement(TDBConnection& Connection, const std::string& Sql) : connection_(Connection)
{
    sqlite3* db = connection_.Handle();
    if (!db)
        throw EDatabaseError("The database is not open");
    if (sqlite3_prepare_v2(db, Sql.c_str(), static_cast<int>(Sql.size()), &stmt_, nullptr) != SQLITE_OK)
        connection_.Fail("The statement was refused");
    if (!stmt_)
        throw EDatabaseError("The statement is empty");
}

TDBExactStatement::~TDBExactStatement() { sqlite3_finalize(stmt_); }

// Runs the statement once with Params bound by position, the first at index 1, and returns the
// number of changed rows.
int TDBExactStatement::Run(const std::vector<TDBValue>& Params)
{
    sqlite3_reset(stmt_);
    // SQLite keeps bindings over a reset. Without this, a shorter list would reuse values of the
    // run before; now the missing ones are NULL.
    sqlite3_clear_bindings(stmt_);
    for (std::size_t i = 0; i < Params.size(); ++i) {
        const TDBValue& v = Params[i];
        const int index = static_cast<int>(i) + 1;
        switch (v.Type) {
        case TDBValue::Null:
            sqlite3_bind_null(stmt_, index);
            break;
        case TDBValue::Integer:
            sqlite3_bind_int64(stmt_, index, v.Int);
            break;
        case TDBValue::Real:
            sqlite3_bind_double(stmt_, index, v.Float);
            break;
        case TDBValue::Text:
            // The bytes go in unchanged and must already be UTF-8. Together with TDBField::Value
            // this copies a value with the same type and the same bytes.
            sqlite3_bind_text(stmt_, index, v.Bytes.data(), static_cast<int>(v.Bytes.size()), SQLITE_TRANSIENT);
            break;
        case TDBValue::Blob:
            sqlite3_bind_blob(stmt_, index, v.Bytes.data(), static_cast<int>(v.Bytes.size()), SQLITE_TRANSIENT);
            break;
        }
    }
    const int rc = sqlite3_step(stmt_);
    sqlite3* db = connection_.Handle();
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
        const int code = sqlite3_extended_errcode(db);
        const std::string message = sqlite3_errmsg(db);
        // Resetting before the throw leaves the statement ready for another run; code and message
        // were saved above.
        sqlite3_reset(stmt_);
        connection_.Raise(code, message, "The statement failed");
    }
    const int changed = sqlite3_changes(db);
    sqlite3_reset(stmt_);
    return changed;
}

// ---- TDBRecordset

TDBRecordset::TDBRecordset(const TDBConnection* Connection, sqlite3_stmt* Stmt)
    : connection_(Connection), stmt_(Stmt)
{
    // A command that returned no rows: there are no fields and nothing to step.
    if (!stmt_)
        return;
    const int n = sqlite3_column_count(stmt_);
    fields_.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const char* name = sqlite3_column_name(stmt_, i);
        // Each field keeps a pointer to this recordset and reads through it, so the recordset must
        // stay at its address.
        fields_.emplace_back(this, i, fromUtf8(name ? name : ""));
    }
    // Moves to the first row at once, so a caller reads first and calls MoveNext afterwards.
    step();
}

TDBRecordset::~TDBRecordset() { Close(); }

void TDBRecordset::step()
{
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) {
        eof_ = false;
        return;
    }
    eof_ = true;
    if (rc != SQLITE_DONE) {
        sqlite3* db = sqlite3_db_handle(stmt_);
        const int code = sqlite3_extended_errcode(db);
        const std::string message = sqlite3_errmsg(db);
        // Closed before the throw, because during construction the destructor would not run and
        // the statement would leak. The error had to be read earlier, through the statement's own
        // handle.
        Close();
        connection_->Raise(code, message, "Reading rows failed");
    }
}

void TDBRecordset::MoveNext()
{
    // Without the test for the end, stepping a finished statement would make SQLite run the query
    // again from its first row.
    if (!eof_ && stmt_)
        step();
}

TDBField& TDBRecordset::Fields(std::string_view Name)
{
    // Callers ask for the columns mostly in their table order; try the one
    // after the last hit before scanning.
    const std::size_t n = fields_.size();
    // Starts at lastField_ and wraps around: with three fields and lastField_ 2 it tries 2, 0, 1.
    // After a hit on the last field the remainder brings the start back to 0. Without fields the
    // loop never divides by zero.
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t i = (lastField_ + k) % n;
        if (SameText(fields_[i].Name(), Name)) {
            lastField_ = i + 1;
            return fields_[i];
        }
    }
    const std::string message = "no such column: " + std::string(Name);
    throw EDatabaseError(TDatabaseFault::SchemaMissing, connection_->DataSource(), message,
                         "The table of database \"" + connection_->DataSource() + "\" has no column \"" +
                             std::string(Name) + "\"");
}

// Can be called repeatedly. Afterwards the fields read as NULL, since columnType looks at stmt_
// and eof_.
void TDBRecordset::Close()
{
    if (stmt_) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
    }
    eof_ = true;
}

// ---- values of a row, by position

namespace {

// Column Column of the current row of St; Name and DataSource for messages.
// Without a Name the message asks the statement for it: a row read by
// position then never pays for names it does not need.
struct TColumnAt {
    sqlite3_stmt* St;
    int Column;
    // Both are views, so the struct must not outlive the strings behind them; it is built for one
    // call and then dropped.
    std::string_view Name;
    std::string_view DataSource;
    bool NameFromStatement = false;
};

// Gives any value as code page 932 text, NULL as an empty string. Type is passed in because SQLite
// no longer vouches for a column's type once a read has converted it.
AnsiString columnString(const TColumnAt& C, int Type)
{
    switch (Type) {
    case SQLITE_NULL:
        return AnsiString();
    case SQLITE_INTEGER:
        return IntToStr(sqlite3_column_int64(C.St, C.Column));
    case SQLITE_FLOAT: {
        char buf[40];
        // Fifteen digits print 0.1 as "0.1"; seventeen would show 0.10000000000000001.
        std::snprintf(buf, sizeof buf, "%.15g", sqlite3_column_double(C.St, C.Column));
        return buf;
    }
    case SQLITE_BLOB: {
        // The pointer is fetched before the size, the order SQLite asks for. An empty blob yields
        // a null pointer and so an empty string. The bytes are not converted, as bindText stores
        // blobs when text would not survive the round trip.
        const void* data = sqlite3_column_blob(C.St, C.Column);
        const int size = sqlite3_column_bytes(C.St, C.Column);
        return data ? AnsiString(static_cast<const char*>(data), static_cast<std::size_t>(size)) : AnsiString();
    }
    default: {
        const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(C.St, C.Column));
        const int size = sqlite3_column_bytes(C.St, C.Column);
        return data ? fromUtf8(std::string_view(data, static_cast<std::size_t>(size))) : AnsiString();
    }
    }
}

// Throws on every path, which is why the converters below need no return after calling it.
[[noreturn]] void convertError(const TColumnAt& C, int Type, std::string_view Wanted)
{
    const char* asked = C.NameFromStatement ? sqlite3_column_name(C.St, C.Column) : nullptr;
    const std::string name = C.NameFromStatement ? std::string(asked ? asked : "") : std::string(C.Name);
    throw EDatabaseError("The value of column \"" + name + "\" (database \"" +
                         std::string(C.DataSource) + "\") is not " + std::string(Wanted) + ": \"" +
                         Cp932ToUtf8Lossy(columnString(C, Type)) + "\"");
}

std::int32_t columnInteger(const TColumnAt& C, int Type)
{
    switch (Type) {
    case SQLITE_NULL:
        return 0;
    case SQLITE_INTEGER: {
        const sqlite3_int64 v = sqlite3_column_int64(C.St, C.Column);
        // 3000000000 raises an error here; a plain cast would turn it into a negative number.
        if (v < INT32_MIN || v > INT32_MAX)
            convertError(C, Type, "a 32-bit integer");
        return static_cast<std::int32_t>(v);
    }
    case SQLITE_FLOAT: {
        // Rounds before the range check, halves to the even neighbour in the default mode: 2.5
        // gives 2 and 3.5 gives 4. Infinities and NaN are refused.
        const double v = std::nearbyint(sqlite3_column_double(C.St, C.Column));
        if (!std::isfinite(v) || v < INT32_MIN || v > INT32_MAX)
            convertError(C, Type, "a 32-bit integer");
        return static_cast<std::int32_t>(v);
    }
    case SQLITE_TEXT:
        try {
            // The conversion error is replaced by one that names the column and the database.
            return StrToInt(columnString(C, Type));
        } catch (const EConvertError&) {
            convertError(C, Type, "an integer");
        }
    default:
        convertError(C, Type, "an integer");
    }
}

// NULL gives 0, a number is taken as a TDateTime value directly, and text must have the form
// parseDateTime reads. Blobs are refused.
TDateTime columnDateTime(const TColumnAt& C, int Type)
{
    switch (Type) {
    case SQLITE_NULL:
        return 0;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        return sqlite3_column_double(C.St, C.Column);
    case SQLITE_TEXT: {
        TDateTime value = 0;
        if (parseDateTime(columnString(C, Type), value))
            return value;
        convertError(C, Type, "a date-time");
    }
    default:
        convertError(C, Type, "a date-time");
    }
}

// NULL is false, and any number but zero is true, so -1 counts as well as 1. Text may be "true",
// "false" or an integer; other text and blobs raise an error.
bool columnBoolean(const TColumnAt& C, int Type)
{
    switch (Type) {
    case SQLITE_NULL:
        return false;
    case SQLITE_INTEGER:
        return sqlite3_column_int64(C.St, C.Column) != 0;
    case SQLITE_FLOAT:
        return sqlite3_column_double(C.St, C.Column) != 0;
    case SQLITE_TEXT: {
        const AnsiString text = Trim(columnString(C, Type));
        if (SameText(text, "true"))
            return true;
        if (SameText(text, "false"))
            return false;
        try {
            return StrToInt(text) != 0;
        } catch (const EConvertError&) {
            convertError(C, Type, "a truth value");
        }
    }
    default:
        convertError(C, Type, "a truth value");
    }
}

}  // namespace

// ---- TDBField

TDBField::TDBField(TDBRecordset* Owner, int Column, AnsiString Name)
    : owner_(Owner), column_(Column), name_(std::move(Name))
{
}

// Hands out the value as stored, with its SQLite type and without converting the text from UTF-8.
TDBValue TDBField::Value() const
{
    TDBValue v;
    sqlite3_stmt* st = owner_->stmt_;
    switch (columnType()) {
    case SQLITE_INTEGER:
        v.Type = TDBValue::Integer;
        v.Int = sqlite3_column_int64(st, column_);
        break;
    case SQLITE_FLOAT:
        v.Type = TDBValue::Real;
        v.Float = sqlite3_column_double(st, column_);
        break;
    case SQLITE_TEXT: {
        v.Type = TDBValue::Text;
        const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(st, column_));
        // The length comes from SQLite and not from a terminator, so text with a zero byte inside
        // stays whole.
        v.Bytes.assign(data ? data : "", static_cast<std::size_t>(sqlite3_column_bytes(st, column_)));
        break;
    }
    case SQLITE_BLOB: {
        v.Type = TDBValue::Blob;
        const auto* data = static_cast<const char*>(sqlite3_column_blob(st, column_));
        const int size = sqlite3_column_bytes(st, column_);
        if (data)
            v.Bytes.assign(data, static_cast<std::size_t>(size));
        break;
    }
    default:
        break;
    }
    return v;
}

// Guards all reads of a field: with the recordset closed or past its end it answers SQLITE_NULL,
// and the converters then return before they touch the statement.
int TDBField::columnType() const
{
    return !owner_->stmt_ || owner_->eof_ ? SQLITE_NULL : sqlite3_column_type(owner_->stmt_, column_);
}

bool TDBField::IsNull() const { return columnType() == SQLITE_NULL; }

AnsiString TDBField::AsString() const
{
    // Reads the recordset's current row at the time of the call, so the same field gives another
    // value after MoveNext.
    return columnString({owner_->stmt_, column_, name_, owner_->connection_->DataSource()}, columnType());
}

std::int32_t TDBField::AsInteger() const
{
    return columnInteger({owner_->stmt_, column_, name_, owner_->connection_->DataSource()}, columnType());
}

TDateTime TDBField::AsDateTime() const
{
    return columnDateTime({owner_->stmt_, column_, name_, owner_->connection_->DataSource()}, columnType());
}

bool TDBField::AsBoolean() const
{
    return columnBoolean({owner_->stmt_, column_, name_, owner_->connection_->DataSource()}, columnType());
}

// ---- TDBStatement

TDBStatement::TDBStatement(TDBConnection& Connection, std::string_view Sql) : connection_(Connection)
{
    // Reports the stored reason if an earlier open failed.
    if (!Connection.db_)
        Connection.notOpen();
    // Kept for many runs: SQLite may then place it outside its lookaside memory.
    if (sqlite3_prepare_v3(Connection.db_, Sql.data(), static_cast<int>(Sql.size()), SQLITE_PREPARE_PERSISTENT,
                           &stmt_, nullptr) != SQLITE_OK)
        Connection.Fail("The statement was refused");
}

TDBStatement::~TDBStatement() { sqlite3_finalize(stmt_); }

// Converts Value as Execute does for its texts. Index counts from 1, while the columns of the
// readers below count from 0. Execute, Next and Reset do not clear bindings, so a value stays
// until it is bound anew.
void TDBStatement::BindText(int Index, std::string_view Value) { bindText(stmt_, Index, Value); }

void TDBStatement::BindInteger(int Index, std::int64_t Value) { sqlite3_bind_int64(stmt_, Index, Value); }

// Skips the ASCII test and the conversion, so Value must already be ASCII or other valid UTF-8.
void TDBStatement::BindPlainText(int Index, std::string_view Value)
{
    sqlite3_bind_text(stmt_, Index, Value.data(), static_cast<int>(Value.size()), SQLITE_TRANSIENT);
}

// Steps once and resets, so the caller can bind and run again right away; SQLite refuses new
// bindings on a statement that was stepped and not reset.
int TDBStatement::Execute()
{
    const int rc = sqlite3_step(stmt_);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
        const int code = sqlite3_extended_errcode(connection_.db_);
        const std::string message = sqlite3_errmsg(connection_.db_);
        sqlite3_reset(stmt_);
        connection_.Raise(code, message, "The statement failed");
    }
    sqlite3_reset(stmt_);
    return sqlite3_changes(connection_.db_);
}

// Moves to the next row; the columns may be read while it returns true. At the end it resets the
// statement, so one more call after false would run the query again from its first row.
bool TDBStatement::Next()
{
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE) {
        const int code = sqlite3_extended_errcode(connection_.db_);
        const std::string message = sqlite3_errmsg(connection_.db_);
        sqlite3_reset(stmt_);
        connection_.Raise(code, message, "Reading rows failed");
    }
    sqlite3_reset(stmt_);
    return false;
}

// Needed when a row loop is left early: it ends the read, and with it the hold on the file, and
// allows new bindings.
void TDBStatement::Reset() { sqlite3_reset(stmt_); }

namespace {

// Leaves the name empty and sets the flag, so that convertError looks it up if a message is
// needed.
TColumnAt columnOf(sqlite3_stmt* St, int Column, const AnsiString& DataSource)
{
    return {St, Column, {}, DataSource, true};
}

}  // namespace

bool TDBStatement::IsNull(int Column) const { return sqlite3_column_type(stmt_, Column) == SQLITE_NULL; }

AnsiString TDBStatement::AsString(int Column) const
{
    return columnString(columnOf(stmt_, Column, connection_.DataSource()), sqlite3_column_type(stmt_, Column));
}

void TDBStatement::ReadString(int Column, AnsiString& Value) const
{
    // The column's value is found once for its type and its contents: each
    // column call of SQLite finds it again. (The connection is used on one
    // thread at a time, so the value may be read directly.)
    sqlite3_value* value = sqlite3_column_value(stmt_, Column);
    const int type = sqlite3_value_type(value);
    if (type == SQLITE_TEXT) {
        const auto* data = reinterpret_cast<const char*>(sqlite3_value_text(value));
        const auto size = static_cast<std::size_t>(sqlite3_value_bytes(value));
        fromUtf8(data ? std::string_view(data, size) : std::string_view(), Value);
    } else if (type == SQLITE_BLOB) {
        const auto* data = static_cast<const char*>(sqlite3_value_blob(value));
        const auto size = static_cast<std::size_t>(sqlite3_value_bytes(value));
        Value.assign(data ? data : "", data ? size : 0);
    } else {
        // NULL ends here too and empties Value, so nothing of the previous row remains in it.
        Value = columnString(columnOf(stmt_, Column, connection_.DataSource()), type);
    }
}

std::int32_t TDBStatement::AsInteger(int Column) const
{
    sqlite3_value* value = sqlite3_column_value(stmt_, Column);
    const int type = sqlite3_value_type(value);
    if (type == SQLITE_INTEGER) {
        const sqlite3_int64 v = sqlite3_value_int64(value);
        // The common case returns at once. An integer out of range falls through to columnInteger,
        // which raises the error.
        if (v >= INT32_MIN && v <= INT32_MAX)
            return static_cast<std::int32_t>(v);
    }
    return columnInteger(columnOf(stmt_, Column, connection_.DataSource()), type);
}

TDateTime TDBStatement::AsDateTime(int Column) const
{
    return columnDateTime(columnOf(stmt_, Column, connection_.DataSource()), sqlite3_column_type(stmt_, Column));
}

bool TDBStatement::AsBoolean(int Column) const
{
    sqlite3_value* value = sqlite3_column_value(stmt_, Column);
    const int type = sqlite3_value_type(value);
    // Integers take the short way; other types go through the same rules as TDBField::AsBoolean.
    if (type == SQLITE_INTEGER)
        return sqlite3_value_int64(value) != 0;
    return columnBoolean(columnOf(stmt_, Column, connection_.DataSource()), type);
}
