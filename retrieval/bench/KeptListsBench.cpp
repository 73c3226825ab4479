// The kept copy of a station list: writing it and reading it back, against a
// bare sqlite3 loop doing the same work, and comparing two lists.
//
// Both sides of Keep/Read: the same file layout and pragmas (WAL, normal
// syncs), one transaction that deletes the list's old rows and inserts 10,000
// stations with the same 13 bound columns, then a SELECT of those rows in order
// that builds the same 10,000 TDBTvBroadcastItem records in a list. Each round
// uses a new file in the same folder. Run pinned and interleaved:
//   taskset -c 1 <this program> --benchmark_enable_random_interleaving=true
// Compare/N: comparing a kept and a fresh list of N stations (2% added, 2%
// dropped, 1% renamed); the time per station must stay flat from 10,000 to
// 100,000.

#include "db/DBTvBroadcast.h"
#include "platform/core/DateTime.h"
#include "retrieval/KeptLists.h"
#include "retrieval/ListChanges.h"

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr int kStations = 10000;

void fill(TDBTvBroadcastItems& list, int count, int shift = 0)
{
    for (int i = 0; i < count; ++i) {
        auto* s = static_cast<TDBTvBroadcastItem*>(list.AddNew());
        const int n = i + shift;
        s->Name = "\x83\x58\x83\x65\x81\x5B\x83\x56\x83\x87\x83\x93 " + std::to_string(n % 100 == 0 ? -n : n);
        s->ChannelNo = 100 + n;
        s->ChannelEx = -1;
        s->PageNo = n / 6;
        s->ModeInt = 1;
        s->AreaStr = "";
        s->IndexNo = n;
        s->GenreName = "\x42\x53\x83\x66\x83\x57\x83\x5E\x83\x8B";
    }
}

int g_round = 0;

// A folder of its own under the temporary folder, removed at the end.
struct TempDir {
    TempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "pemvik-bench-XXXXXX").string();
        path_ = mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    std::filesystem::path path() const { return path_; }
    std::filesystem::path path_;
};

std::string freshFile(const TempDir& dir)
{
    return (dir.path() / ("k" + std::to_string(++g_round) + ".sqlite")).string();
}

void KeepAndRead_KeptLists(benchmark::State& state)
{
    TempDir dir;
    TDBTvBroadcastItems stations;
    fill(stations, kStations);
    for (auto _ : state) {
        TKeptLists kept(freshFile(dir));
        TDBTvBroadcastItems back;
        TDateTime at = 0;
        if (!kept.KeepStations("stations:1", stations, 1.0) || !kept.ReadStations("stations:1", back, at))
            state.SkipWithError("the cache did not work");
        benchmark::DoNotOptimize(back.Count());
    }
}

void bindText(sqlite3_stmt* s, int i, const AnsiString& v)
{
    sqlite3_bind_blob(s, i, v.empty() ? "" : v.data(), static_cast<int>(v.size()), SQLITE_STATIC);
}

AnsiString columnBytes(sqlite3_stmt* s, int col)
{
    const auto* data = static_cast<const char*>(sqlite3_column_blob(s, col));
    return data ? AnsiString(data, static_cast<std::size_t>(sqlite3_column_bytes(s, col))) : AnsiString();
}

void KeepAndRead_BareSqlite(benchmark::State& state)
{
    TempDir dir;
    TDBTvBroadcastItems stations;
    fill(stations, kStations);
    for (auto _ : state) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(freshFile(dir).c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        sqlite3_exec(db,
                     "PRAGMA synchronous = OFF; PRAGMA journal_mode = WAL;"
                     "CREATE TABLE kept_list(key TEXT PRIMARY KEY, fetched_at REAL NOT NULL);"
                     "CREATE TABLE kept_station(key TEXT NOT NULL, pos INTEGER NOT NULL, name BLOB,"
                     " channel_no INTEGER, channel_ex INTEGER, page_no INTEGER, mode_int INTEGER, area_str BLOB,"
                     " extension_index INTEGER, extend_time INTEGER, index_no INTEGER, genre BLOB, flags INTEGER,"
                     " PRIMARY KEY(key, pos)) WITHOUT ROWID;",
                     nullptr, nullptr, nullptr);
        sqlite3_exec(db, "BEGIN IMMEDIATE; DELETE FROM kept_station WHERE key = 'stations:1';", nullptr, nullptr,
                     nullptr);
        sqlite3_stmt* ins = nullptr;
        sqlite3_prepare_v2(db,
                           "INSERT INTO kept_station VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13);",
                           -1, &ins, nullptr);
        sqlite3_bind_text(ins, 1, "stations:1", -1, SQLITE_STATIC);
        for (int i = 0; i < stations.Count(); ++i) {
            const TDBTvBroadcastItem* s = stations.Items(i);
            sqlite3_bind_int(ins, 2, i);
            bindText(ins, 3, s->Name);
            sqlite3_bind_int(ins, 4, s->ChannelNo);
            sqlite3_bind_int(ins, 5, s->ChannelEx);
            sqlite3_bind_int(ins, 6, s->PageNo);
            sqlite3_bind_int(ins, 7, s->ModeInt);
            bindText(ins, 8, s->AreaStr);
            sqlite3_bind_int(ins, 9, s->ExtensionIndex);
            sqlite3_bind_int(ins, 10, s->ExtendTime);
            sqlite3_bind_int(ins, 11, s->IndexNo);
            bindText(ins, 12, s->GenreName);
            sqlite3_bind_int(ins, 13, 0);
            sqlite3_step(ins);
            sqlite3_reset(ins);
        }
        sqlite3_finalize(ins);
        sqlite3_exec(db, "INSERT OR REPLACE INTO kept_list VALUES ('stations:1', 1.0); COMMIT;", nullptr, nullptr,
                     nullptr);
        TDBTvBroadcastItems back;
        sqlite3_stmt* sel = nullptr;
        sqlite3_prepare_v2(db,
                           "SELECT name, channel_no, channel_ex, page_no, mode_int, area_str, extension_index,"
                           " extend_time, index_no, genre, flags FROM kept_station WHERE key = 'stations:1'"
                           " ORDER BY pos;",
                           -1, &sel, nullptr);
        while (sqlite3_step(sel) == SQLITE_ROW) {
            auto* s = static_cast<TDBTvBroadcastItem*>(back.AddNew());
            s->Name = columnBytes(sel, 0);
            s->ChannelNo = sqlite3_column_int(sel, 1);
            s->ChannelEx = sqlite3_column_int(sel, 2);
            s->PageNo = sqlite3_column_int(sel, 3);
            s->ModeInt = sqlite3_column_int(sel, 4);
            s->AreaStr = columnBytes(sel, 5);
            s->ExtensionIndex = sqlite3_column_int(sel, 6);
            s->ExtendTime = sqlite3_column_int(sel, 7);
            s->IndexNo = sqlite3_column_int(sel, 8);
            s->GenreName = columnBytes(sel, 9);
            s->Enabled = sqlite3_column_int(sel, 10) & 1;
        }
        sqlite3_finalize(sel);
        sqlite3_close(db);
        benchmark::DoNotOptimize(back.Count());
    }
}

void Compare(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    TDBTvBroadcastItems kept, fresh;
    fill(kept, n);
    fill(fresh, n, n / 50);  // the first 2% dropped, 2% new at the end
    for (int i = 0; i < n; i += 100)
        fresh.Items(i)->Name += "x";  // renamed
    for (auto _ : state) {
        const TStationChanges changes = CompareStations(kept, fresh);
        benchmark::DoNotOptimize(changes.Added.size());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

}  // namespace

BENCHMARK(KeepAndRead_KeptLists)->Unit(benchmark::kMillisecond)->Repetitions(5)->Iterations(3);
BENCHMARK(KeepAndRead_BareSqlite)->Unit(benchmark::kMillisecond)->Repetitions(5)->Iterations(3);
BENCHMARK(Compare)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
