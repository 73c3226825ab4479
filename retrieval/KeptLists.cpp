#include "retrieval/KeptLists.h"

#include "db/DBTvBroadcast.h"
#include "db/DBTvLocalArea.h"

#include <QtGlobal>

#include <sqlite3.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <system_error>

namespace {

constexpr char kSqliteMagic[] = "SQLite format 3";  // with its NUL: the file's first 16 bytes
constexpr int kSchemaVersion = 1;

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS kept_list("
    " key TEXT PRIMARY KEY, fetched_at REAL NOT NULL);"
    "CREATE TABLE IF NOT EXISTS kept_area("
    " key TEXT NOT NULL, pos INTEGER NOT NULL, name BLOB, area_str BLOB,"
    " PRIMARY KEY(key, pos)) WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS kept_station("
    " key TEXT NOT NULL, pos INTEGER NOT NULL, name BLOB, channel_no INTEGER, channel_ex INTEGER,"
    " page_no INTEGER, mode_int INTEGER, area_str BLOB, extension_index INTEGER, extend_time INTEGER,"
    " index_no INTEGER, genre BLOB, flags INTEGER, PRIMARY KEY(key, pos)) WITHOUT ROWID;";

constexpr std::string_view kAreasKey = "areas";

}  // namespace

// Prepared statement that finalizes itself.
class TKeptLists::Statement {
public:
    Statement(sqlite3* db, const char* sql)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK)
            stmt_ = nullptr;
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    explicit operator bool() const { return stmt_ != nullptr; }
    sqlite3_stmt* get() const { return stmt_; }

    void text(int i, std::string_view v) { sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_STATIC); }
    // Names are code page 932 bytes, and some are not even that: kept as they are.
    void blob(int i, std::string_view v) { sqlite3_bind_blob(stmt_, i, v.empty() ? "" : v.data(), static_cast<int>(v.size()), SQLITE_STATIC); }
    void integer(int i, std::int64_t v) { sqlite3_bind_int64(stmt_, i, v); }
    void real(int i, double v) { sqlite3_bind_double(stmt_, i, v); }
    bool done()
    {
        const bool ok = sqlite3_step(stmt_) == SQLITE_DONE;
        sqlite3_reset(stmt_);
        return ok;
    }
    AnsiString bytes(int col) const
    {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt_, col));
        return data ? AnsiString(data, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, col))) : AnsiString();
    }
    std::int32_t int32(int col) const { return sqlite3_column_int(stmt_, col); }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

namespace {

constexpr unsigned
    fEnabled = 1, fExtended = 2, fUseTvGuide = 4, fUseCsAnalog = 8, fUseCsDigital = 16, fUseBsDigital = 32,
    fBsAnalog = 64;

unsigned flagsOf(const TDBTvBroadcastItem& s)
{
    return (s.Enabled ? fEnabled : 0u) | (s.Extended ? fExtended : 0u) | (s.UseTvGuide ? fUseTvGuide : 0u)
        | (s.UseCsAnalog ? fUseCsAnalog : 0u) | (s.UseCsDigital ? fUseCsDigital : 0u)
        | (s.UseBsDigital ? fUseBsDigital : 0u) | (s.BsAnalog ? fBsAnalog : 0u);
}

void setFlags(TDBTvBroadcastItem& s, unsigned f)
{
    s.Enabled = f & fEnabled;
    s.Extended = f & fExtended;
    s.UseTvGuide = f & fUseTvGuide;
    s.UseCsAnalog = f & fUseCsAnalog;
    s.UseCsDigital = f & fUseCsDigital;
    s.UseBsDigital = f & fUseBsDigital;
    s.BsAnalog = f & fBsAnalog;
}

// True when the file is missing, empty, or starts like an SQLite database:
// anything else belongs to somebody else and is never opened for writing.
bool looksLikeOurs(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return true;
    char head[sizeof kSqliteMagic] = {};
    in.read(head, sizeof head);
    if (in.gcount() == 0)
        return true;
    return in.gcount() == sizeof head && std::memcmp(head, kSqliteMagic, sizeof head) == 0;
}

}  // namespace

std::string GetCacheFolder()
{
    namespace fs = std::filesystem;
    fs::path base;
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    // Relative values are to be ignored, as the XDG rules say.
    if (xdg && *xdg == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        base = fs::path(home && *home ? home : "/") / ".cache";
    }
    return (base / "Pemvik").string() + "/";
}

std::string DefaultKeptListsPath()
{
    return GetCacheFolder() + "KeptLists.sqlite";
}

TKeptLists::TKeptLists(std::string FilePath) : path_(std::move(FilePath)) {}

TKeptLists::~TKeptLists()
{
    sqlite3_close(db_);
}

std::string TKeptLists::StationsKey(TBroadcastKind Kind, std::string_view AreaCode)
{
    std::string key = "stations:" + std::to_string(ModeIntOf(Kind));
    if (KindInfo(Kind).SiteCode.empty()) {
        key += ':';
        key += AreaCode;
    }
    return key;
}

void TKeptLists::giveUp(std::string_view What)
{
    if (!broken_) {
        const std::string why = db_ ? sqlite3_errmsg(db_) : "";
        qWarning("Pemvik: the kept lists in %s are not used (%.*s%s%s)", path_.c_str(),
                 static_cast<int>(What.size()), What.data(), why.empty() ? "" : ": ", why.c_str());
    }
    broken_ = true;
    sqlite3_close(db_);
    db_ = nullptr;
}

void TKeptLists::rollBack()
{
    // The reason first: the rollback would overwrite it.
    const std::string why = std::string("cannot write: ") + sqlite3_errmsg(db_);
    exec("ROLLBACK;");
    sqlite3_close(db_);
    db_ = nullptr;
    giveUp(why);
}

bool TKeptLists::exec(const char* Sql)
{
    return sqlite3_exec(db_, Sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool TKeptLists::open()
{
    if (broken_)
        return false;
    if (db_)
        return true;
    if (!looksLikeOurs(path_)) {
        giveUp("the file is no SQLite database");
        return false;
    }
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path_).parent_path(), ec);
    if (sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        giveUp("cannot open");
        return false;
    }
    sqlite3_busy_timeout(db_, 1000);
    // A cache may lose its last write to a power cut, but never its layout:
    // write-ahead logging with normal syncs keeps a write to one sync or none.
    exec("PRAGMA journal_mode = WAL;");
    exec("PRAGMA synchronous = NORMAL;");
    Statement version(db_, "PRAGMA user_version;");
    const int found = version && sqlite3_step(version.get()) == SQLITE_ROW ? sqlite3_column_int(version.get(), 0) : -1;
    if (found < 0 || found > kSchemaVersion) {
        giveUp("unknown layout");
        return false;
    }
    if (found == 0 && !(exec(kSchema) && exec("PRAGMA user_version = 1;"))) {
        giveUp("cannot make the tables");
        return false;
    }
    return true;
}

bool TKeptLists::Usable()
{
    return open();
}

bool TKeptLists::keep(std::string_view Key, const char* DropSql, const char* InsertSql, int Rows,
                      const std::function<void(Statement&, int)>& BindRow, TDateTime FetchedAt)
{
    if (!open())
        return false;
    if (!exec("BEGIN IMMEDIATE;")) {
        giveUp("cannot write");
        return false;
    }
    bool ok = true;
    {
        Statement drop(db_, DropSql);
        Statement insert(db_, InsertSql);
        Statement list(db_, "INSERT OR REPLACE INTO kept_list(key, fetched_at) VALUES (?1, ?2);");
        ok = drop && insert && list;
        if (ok) {
            drop.text(1, Key);
            ok = drop.done();
        }
        insert.text(1, Key);
        for (int i = 0; ok && i < Rows; ++i) {
            insert.integer(2, i);
            BindRow(insert, i);
            ok = insert.done();
        }
        if (ok) {
            list.text(1, Key);
            list.real(2, FetchedAt);
            ok = list.done();
        }
    }
    if (!ok || !exec("COMMIT;")) {
        rollBack();
        return false;
    }
    return true;
}

bool TKeptLists::KeepAreas(const TDBTvLocalAreaItems& Areas, TDateTime FetchedAt)
{
    return keep(kAreasKey, "DELETE FROM kept_area WHERE key = ?1;",
                "INSERT INTO kept_area(key, pos, name, area_str) VALUES (?1, ?2, ?3, ?4);", Areas.Count(),
                [&](Statement& insert, int i) {
                    const TDBTvLocalAreaItem* a = Areas.Items(i);
                    insert.blob(3, a->Name);
                    insert.blob(4, a->AreaStr);
                },
                FetchedAt);
}

bool TKeptLists::KeepStations(std::string_view Key, const TDBTvBroadcastItems& Stations, TDateTime FetchedAt)
{
    return keep(Key, "DELETE FROM kept_station WHERE key = ?1;",
                "INSERT INTO kept_station(key, pos, name, channel_no, channel_ex, page_no, mode_int,"
                " area_str, extension_index, extend_time, index_no, genre, flags)"
                " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13);",
                Stations.Count(),
                [&](Statement& insert, int i) {
                    const TDBTvBroadcastItem* s = Stations.Items(i);
                    insert.blob(3, s->Name);
                    insert.integer(4, s->ChannelNo);
                    insert.integer(5, s->ChannelEx);
                    insert.integer(6, s->PageNo);
                    insert.integer(7, s->ModeInt);
                    insert.blob(8, s->AreaStr);
                    insert.integer(9, s->ExtensionIndex);
                    insert.integer(10, s->ExtendTime);
                    insert.integer(11, s->IndexNo);
                    insert.blob(12, s->GenreName);
                    insert.integer(13, flagsOf(*s));
                },
                FetchedAt);
}

// The fetch time of the kept list Key; false when there is none.
bool TKeptLists::fetchedAt(std::string_view Key, TDateTime& At)
{
    Statement q(db_, "SELECT fetched_at FROM kept_list WHERE key = ?1;");
    if (!q)
        return false;
    q.text(1, Key);
    if (sqlite3_step(q.get()) != SQLITE_ROW)
        return false;
    At = sqlite3_column_double(q.get(), 0);
    return true;
}

bool TKeptLists::ReadAreas(TDBTvLocalAreaItems& Into, TDateTime& FetchedAt)
{
    Into.Clear();
    if (!open() || !fetchedAt(kAreasKey, FetchedAt))
        return false;
    Statement q(db_, "SELECT name, area_str FROM kept_area WHERE key = ?1 ORDER BY pos;");
    if (!q) {
        giveUp("cannot read");
        return false;
    }
    q.text(1, kAreasKey);
    int step;
    while ((step = sqlite3_step(q.get())) == SQLITE_ROW) {
        auto* a = static_cast<TDBTvLocalAreaItem*>(Into.AddNew());
        a->Name = q.bytes(0);
        a->AreaStr = q.bytes(1);
    }
    if (step != SQLITE_DONE) {
        Into.Clear();
        giveUp("cannot read");
        return false;
    }
    return true;
}

bool TKeptLists::ReadStations(std::string_view Key, TDBTvBroadcastItems& Into, TDateTime& FetchedAt)
{
    Into.Clear();
    if (!open() || !fetchedAt(Key, FetchedAt))
        return false;
    Statement q(db_,
                "SELECT name, channel_no, channel_ex, page_no, mode_int, area_str, extension_index,"
                " extend_time, index_no, genre, flags FROM kept_station WHERE key = ?1 ORDER BY pos;");
    if (!q) {
        giveUp("cannot read");
        return false;
    }
    q.text(1, Key);
    int step;
    while ((step = sqlite3_step(q.get())) == SQLITE_ROW) {
        auto* s = static_cast<TDBTvBroadcastItem*>(Into.AddNew());
        s->Name = q.bytes(0);
        s->ChannelNo = q.int32(1);
        s->ChannelEx = q.int32(2);
        s->PageNo = q.int32(3);
        s->ModeInt = q.int32(4);
        s->AreaStr = q.bytes(5);
        s->ExtensionIndex = q.int32(6);
        s->ExtendTime = q.int32(7);
        s->IndexNo = q.int32(8);
        s->GenreName = q.bytes(9);
        setFlags(*s, static_cast<unsigned>(q.int32(10)));
    }
    if (step != SQLITE_DONE) {
        Into.Clear();
        giveUp("cannot read");
        return false;
    }
    return true;
}
