// Stored channel list against the bare sqlite3 API on the same file:
//   BM_ListAddRemove vs BM_RawInsertDelete  (one channel in and out, a
//     connection opened and closed per statement on both sides)
//   BM_ListLoad vs BM_RawSelect            (100,000 rows read)
// Run by hand; compare the pairs as ratios.
#include "db/DBTvBroadcast.h"
#include "platform/core/CodePage.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr int LoadRows = 100000;

// A temporary folder with one prepared database file per use.
class BenchFolder {
public:
    BenchFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "pemvik-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        path_ = pattern;
    }
    ~BenchFolder()
    {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;
    std::string file(const char* name) const { return (path_ / name).string(); }

private:
    fs::path path_;
};

std::unique_ptr<TDBTvBroadcastItems> storedList(const std::string& file)
{
    auto list = std::make_unique<TDBTvBroadcastItems>();
    list->DataSource = file;
    list->SyncDB = true;
    if (!list->PrepareDB() || !list->Load())
        std::abort();
    return list;
}

void fillChannel(TDBTvBroadcastItem& c, int i)
{
    c.Name = Utf8ToCp932Lossy("ＮＨＫ総合" + std::to_string(i));
    c.ChannelNo = i;
    c.ChannelEx = -1;
    c.PageNo = i % 7;
    c.ModeInt = i % 4;
    c.AreaStr = "13";
    c.UseTvGuide = true;
    c.GenreName = Utf8ToCp932Lossy("ニュース");
}

void exec(sqlite3* db, const char* sql)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        std::abort();
}

void BM_ListAddRemove(benchmark::State& state)
{
    BenchFolder folder;
    auto list = storedList(folder.file("Pemvik.mdb"));
    TDBTvBroadcastItem c;
    fillChannel(c, 1);
    for (auto _ : state) {
        if (!list->Add(&c))
            std::abort();
        list->Remove(&c);
    }
}
BENCHMARK(BM_ListAddRemove)->Unit(benchmark::kMicrosecond);

void BM_RawInsertDelete(benchmark::State& state)
{
    BenchFolder folder;
    const std::string file = folder.file("Pemvik.mdb");
    storedList(file);  // the same table, made the same way
    TDBTvBroadcastItem c;
    fillChannel(c, 1);
    const std::string name = Cp932ToUtf8Lossy(c.Name);
    const std::string genre = Cp932ToUtf8Lossy(c.GenreName);
    for (auto _ : state) {
        sqlite3* db = nullptr;
        sqlite3_stmt* st = nullptr;
        sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_prepare_v2(db,
                           "INSERT INTO TVChannel(ChannelNo,ChannelEx,Name,Enabled,PageNo,ModeInt,AreaStr,"
                           "ExtensionIndex,Extended,ExtendTime,UseTvGuide,UseCsAnalog,UseCsDigital,UseBsDigital,"
                           "BsAnalog,IndexNo,GenreName) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?);",
                           -1, &st, nullptr);
        sqlite3_bind_int(st, 1, c.ChannelNo);
        sqlite3_bind_int(st, 2, c.ChannelEx);
        sqlite3_bind_text(st, 3, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 4, c.Enabled);
        sqlite3_bind_int(st, 5, c.PageNo);
        sqlite3_bind_int(st, 6, c.ModeInt);
        sqlite3_bind_text(st, 7, c.AreaStr.data(), static_cast<int>(c.AreaStr.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 8, c.ExtensionIndex);
        sqlite3_bind_int(st, 9, c.Extended);
        sqlite3_bind_int(st, 10, c.ExtendTime);
        sqlite3_bind_int(st, 11, c.UseTvGuide);
        sqlite3_bind_int(st, 12, c.UseCsAnalog);
        sqlite3_bind_int(st, 13, c.UseCsDigital);
        sqlite3_bind_int(st, 14, c.UseBsDigital);
        sqlite3_bind_int(st, 15, c.BsAnalog);
        sqlite3_bind_int(st, 16, c.IndexNo);
        sqlite3_bind_text(st, 17, genre.data(), static_cast<int>(genre.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(st) != SQLITE_DONE)
            std::abort();
        sqlite3_finalize(st);
        sqlite3_close(db);

        sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_prepare_v2(db, "DELETE FROM TVChannel WHERE ChannelNo = ? AND ChannelEx = ? AND Name = ?;", -1, &st,
                           nullptr);
        sqlite3_bind_int(st, 1, c.ChannelNo);
        sqlite3_bind_int(st, 2, c.ChannelEx);
        sqlite3_bind_text(st, 3, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(st) != SQLITE_DONE)
            std::abort();
        sqlite3_finalize(st);
        sqlite3_close(db);
    }
}
BENCHMARK(BM_RawInsertDelete)->Unit(benchmark::kMicrosecond);

// A file holding LoadRows channels, written in one transaction.
std::string loadFile(const BenchFolder& folder)
{
    const std::string file = folder.file("Pemvik.mdb");
    storedList(file);
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    exec(db, "BEGIN");
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO TVChannel(ChannelNo,ChannelEx,Name,Enabled,PageNo,ModeInt,AreaStr,"
                       "ExtensionIndex,Extended,ExtendTime,UseTvGuide,UseCsAnalog,UseCsDigital,UseBsDigital,"
                       "BsAnalog,IndexNo,GenreName) VALUES(?,-1,?,0,?,?,'13',0,0,0,1,0,0,0,0,?,?)",
                       -1, &st, nullptr);
    for (int i = 0; i < LoadRows; ++i) {
        const std::string name = "ＮＨＫ総合" + std::to_string(i);
        sqlite3_bind_int(st, 1, i);
        sqlite3_bind_text(st, 2, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 3, i % 7);
        sqlite3_bind_int(st, 4, i % 4);
        sqlite3_bind_int(st, 5, i);
        sqlite3_bind_text(st, 6, "ニュース", -1, SQLITE_STATIC);
        if (sqlite3_step(st) != SQLITE_DONE)
            std::abort();
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    exec(db, "COMMIT");
    sqlite3_close(db);
    return file;
}

void BM_ListLoad(benchmark::State& state)
{
    BenchFolder folder;
    const std::string file = loadFile(folder);
    for (auto _ : state) {
        state.PauseTiming();
        auto list = std::make_unique<TDBTvBroadcastItems>();
        list->DataSource = file;
        state.ResumeTiming();
        if (!list->Load() || list->Count() != LoadRows)
            std::abort();
        state.PauseTiming();
        list.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ListLoad)->Unit(benchmark::kMillisecond);

void BM_RawSelect(benchmark::State& state)
{
    BenchFolder folder;
    const std::string file = loadFile(folder);
    for (auto _ : state) {
        sqlite3* db = nullptr;
        sqlite3_stmt* st = nullptr;
        sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_prepare_v2(db, "SELECT * FROM TVChannel;", -1, &st, nullptr);
        int rows = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int i = 0; i < 17; ++i) {
                if (sqlite3_column_type(st, i) == SQLITE_TEXT)
                    benchmark::DoNotOptimize(sqlite3_column_text(st, i));
                else
                    benchmark::DoNotOptimize(sqlite3_column_int(st, i));
            }
            ++rows;
        }
        sqlite3_finalize(st);
        sqlite3_close(db);
        if (rows != LoadRows)
            std::abort();
    }
}
BENCHMARK(BM_RawSelect)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
