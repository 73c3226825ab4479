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
// The file's mark as the program's kept lists ("PVKL"), so that no other
// SQLite file is ever taken for them.
constexpr int kApplicationId = 0x50564B4C;
constexpr const char* kApplicationIdSql = "PRAGMA application_id = 1347832652;";
static_assert(kApplicationId == 1347832652);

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

TKeptLists::~TKeptLists() = default;

std::string TKeptLists::StationsKey(TBroadcastKind Kind, std::string_view AreaCode)
{
    std::string key = "stations:" + std::to_string(ModeIntOf(Kind));
    if (KindInfo(Kind).SiteCode.empty()) {
        key += ':';
        key += AreaCode;
    }
    return key;
}

void TKeptLists::giveUp(std::string_view What, int Code)
{
    const std::string why = file_.LastError();
    if (ours_ && !remade_ && (Code == SQLITE_CORRUPT || Code == SQLITE_NOTADB)) {
        qWarning("Pemvik: the kept lists in %s are damaged (%.*s%s%s) and are made afresh", path_.c_str(),
                 static_cast<int>(What.size()), What.data(), why.empty() ? "" : ": ", why.c_str());
        remade_ = true;
        remove();
        return;
    }
    if (!broken_) {
        qWarning("Pemvik: the kept lists in %s are not used (%.*s%s%s)", path_.c_str(),
                 static_cast<int>(What.size()), What.data(), why.empty() ? "" : ": ", why.c_str());
    }
    broken_ = true;
    ours_ = false;
    file_.Close();
}

void TKeptLists::remove()
{
    file_.Close();
    ours_ = false;
    // Unlinks, so a link put in the file's place is removed, never followed.
    std::error_code ec;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        std::filesystem::remove(path_ + suffix, ec);
}

void TKeptLists::rollBack()
{
    // The reason first: the rollback would overwrite it.
    const std::string why = "cannot write: " + file_.LastError();
    const int code = file_.LastErrorCode();
    exec("ROLLBACK;");
    file_.Close();
    giveUp(why, code);
}

bool TKeptLists::exec(const char* Sql)
{
    return file_.Execute(Sql);
}

bool TKeptLists::open()
{
    if (broken_)
        return false;
    if (file_.IsOpen())
        return true;
    if (!looksLikeOurs(path_)) {
        giveUp("the file is no SQLite database");
        return false;
    }
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path_).parent_path(), ec);
    // A link is never followed: whatever it points at belongs to somebody else.
    if (!file_.Open(path_, TSqliteFile::TOpenMode::ReadWriteCreateNoLink)) {
        giveUp("cannot open");
        return false;
    }
    file_.SetBusyTimeout(1000);
    // Whose the file is, read before anything is written to it: a file of
    // somebody else's is left as it is, byte for byte.
    const int found = pragmaInt("PRAGMA user_version;");
    const int id = pragmaInt("PRAGMA application_id;");
    const int pages = pragmaInt("PRAGMA page_count;");
    const bool fresh = pages == 0;
    // A copy made before the files carried their id has the layout's tables.
    const bool older = id == 0 && found == 1 && hasTable("kept_list");
    if (found < 0 || id < 0 || pages < 0 || (!fresh && id != kApplicationId && !older)) {
        // Nothing failed: SQLite has no words to add.
        file_.Close();
        giveUp("not the program's kept lists");
        return false;
    }
    if (found > kSchemaVersion) {
        giveUp("unknown layout");
        return false;
    }
    ours_ = true;
    // A cache can always be fetched again, so it never waits for the disk: a
    // crash of the program loses nothing (write-ahead log), a power cut may
    // lose or damage it, and a damaged one is made afresh (giveUp). The log
    // is still copied back and removed at close: a log left beside the file
    // would be read into whatever file takes its place after the cache is
    // deleted.
    exec("PRAGMA synchronous = OFF;");
    exec("PRAGMA journal_mode = WAL;");
    // The tables, the version and the id in one transaction: a file has all
    // or none. Closing the file rolls back what a failed step left.
    if (found == 0 || id != kApplicationId) {
        const bool made = exec("BEGIN IMMEDIATE;") &&
                          (found != 0 || (exec(kSchema) && exec("PRAGMA user_version = 1;"))) &&
                          (id == kApplicationId || exec(kApplicationIdSql)) && exec("COMMIT;");
        if (!made) {
            giveUp(found == 0 ? "cannot make the tables" : "cannot mark the file", file_.LastErrorCode());
            return false;
        }
    }
    return true;
}

int TKeptLists::pragmaInt(const char* Sql)
{
    TSqliteStatement query(file_, Sql);
    return query && query.Step() == TSqliteStatement::TStep::Row ? query.ColumnInt32(0) : -1;
}

bool TKeptLists::hasTable(const char* Name)
{
    TSqliteStatement query(file_, "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ?1;");
    if (!query)
        return false;
    query.BindText(1, Name);
    return query.Step() == TSqliteStatement::TStep::Row;
}

bool TKeptLists::Usable()
{
    return open();
}

bool TKeptLists::keep(std::string_view Key, const char* DropSql, const char* InsertSql, int Rows,
                      const std::function<void(TSqliteStatement&, int)>& BindRow, TDateTime FetchedAt)
{
    if (!open())
        return false;
    if (!exec("BEGIN IMMEDIATE;")) {
        giveUp("cannot write", file_.LastErrorCode());
        return false;
    }
    bool ok = true;
    {
        TSqliteStatement drop(file_, DropSql);
        TSqliteStatement insert(file_, InsertSql);
        TSqliteStatement list(file_, "INSERT OR REPLACE INTO kept_list(key, fetched_at) VALUES (?1, ?2);");
        ok = drop && insert && list;
        if (ok) {
            drop.BindText(1, Key);
            ok = drop.Run();
        }
        insert.BindText(1, Key);
        for (int i = 0; ok && i < Rows; ++i) {
            insert.BindInteger(2, i);
            BindRow(insert, i);
            ok = insert.Run();
        }
        if (ok) {
            list.BindText(1, Key);
            list.BindReal(2, FetchedAt);
            ok = list.Run();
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
                [&](TSqliteStatement& insert, int i) {
                    const TDBTvLocalAreaItem* a = Areas.Items(i);
                    insert.BindBlob(3, a->Name);
                    insert.BindBlob(4, a->AreaStr);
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
                [&](TSqliteStatement& insert, int i) {
                    const TDBTvBroadcastItem* s = Stations.Items(i);
                    insert.BindBlob(3, s->Name);
                    insert.BindInteger(4, s->ChannelNo);
                    insert.BindInteger(5, s->ChannelEx);
                    insert.BindInteger(6, s->PageNo);
                    insert.BindInteger(7, s->ModeInt);
                    insert.BindBlob(8, s->AreaStr);
                    insert.BindInteger(9, s->ExtensionIndex);
                    insert.BindInteger(10, s->ExtendTime);
                    insert.BindInteger(11, s->IndexNo);
                    insert.BindBlob(12, s->GenreName);
                    insert.BindInteger(13, flagsOf(*s));
                },
                FetchedAt);
}

// The fetch time of the kept list Key; false when there is none.
bool TKeptLists::fetchedAt(std::string_view Key, TDateTime& At)
{
    TSqliteStatement q(file_, "SELECT fetched_at FROM kept_list WHERE key = ?1;");
    if (!q)
        return false;
    q.BindText(1, Key);
    const TSqliteStatement::TStep step = q.Step();
    if (step == TSqliteStatement::TStep::Failed)
        giveUp("cannot read", file_.LastErrorCode());
    if (step != TSqliteStatement::TStep::Row)
        return false;
    At = q.ColumnReal(0);
    return true;
}

bool TKeptLists::ReadAreas(TDBTvLocalAreaItems& Into, TDateTime& FetchedAt)
{
    Into.Clear();
    if (!open() || !fetchedAt(kAreasKey, FetchedAt))
        return false;
    TSqliteStatement q(file_, "SELECT name, area_str FROM kept_area WHERE key = ?1 ORDER BY pos;");
    if (!q) {
        giveUp("cannot read", file_.LastErrorCode());
        return false;
    }
    q.BindText(1, kAreasKey);
    TSqliteStatement::TStep step;
    while ((step = q.Step()) == TSqliteStatement::TStep::Row) {
        auto* a = static_cast<TDBTvLocalAreaItem*>(Into.AddNew());
        a->Name = q.ColumnBytes(0);
        a->AreaStr = q.ColumnBytes(1);
    }
    if (step != TSqliteStatement::TStep::Done) {
        Into.Clear();
        giveUp("cannot read", file_.LastErrorCode());
        return false;
    }
    return true;
}

bool TKeptLists::ReadStations(std::string_view Key, TDBTvBroadcastItems& Into, TDateTime& FetchedAt)
{
    Into.Clear();
    if (!open() || !fetchedAt(Key, FetchedAt))
        return false;
    TSqliteStatement q(file_,
                       "SELECT name, channel_no, channel_ex, page_no, mode_int, area_str, extension_index,"
                       " extend_time, index_no, genre, flags FROM kept_station WHERE key = ?1 ORDER BY pos;");
    if (!q) {
        giveUp("cannot read", file_.LastErrorCode());
        return false;
    }
    q.BindText(1, Key);
    TSqliteStatement::TStep step;
    while ((step = q.Step()) == TSqliteStatement::TStep::Row) {
        auto* s = static_cast<TDBTvBroadcastItem*>(Into.AddNew());
        s->Name = q.ColumnBytes(0);
        s->ChannelNo = q.ColumnInt32(1);
        s->ChannelEx = q.ColumnInt32(2);
        s->PageNo = q.ColumnInt32(3);
        s->ModeInt = q.ColumnInt32(4);
        s->AreaStr = q.ColumnBytes(5);
        s->ExtensionIndex = q.ColumnInt32(6);
        s->ExtendTime = q.ColumnInt32(7);
        s->IndexNo = q.ColumnInt32(8);
        s->GenreName = q.ColumnBytes(9);
        setFlags(*s, static_cast<unsigned>(q.ColumnInt32(10)));
    }
    if (step != TSqliteStatement::TStep::Done) {
        Into.Clear();
        giveUp("cannot read", file_.LastErrorCode());
        return false;
    }
    return true;
}
