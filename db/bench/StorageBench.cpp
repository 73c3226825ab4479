// The stored channel list against the bare sqlite3 API on the same kind of
// file, each pair doing the same work:
//
//   Tick: 100,000 channels stored. The list (loaded as the program loads it)
//     adds one channel and removes it again: duplicate search, an INSERT
//     unless the key is stored, in a write-locked transaction on a connection
//     of its own, key search, DELETE in such a transaction on a connection of
//     its own. The reference opens the file, begins a write-locked
//     transaction, prepares the same INSERT ... WHERE NOT EXISTS, binds the
//     same 17 values and the three key values, steps, commits and closes,
//     then does the same for the DELETE by the same three key columns; it
//     searches nothing in memory.
//   Load: 100,000 rows. The list reads the table into its records (as the
//     program does at start, with its key index). The reference runs a bare
//     SELECT loop that builds the same records: a TDBTvBroadcastItem per row
//     with all 17 fields, texts turned back into code page 932 (ASCII as it
//     is, other text through iconv) and kept in memory.
//   Memory: resident memory of a process holding 100,000 stored channels,
//     before and after ten ticks.
//
// Without arguments (or with Google Benchmark's flags) it runs as a Google
// Benchmark program. With --ratios [rounds] it interleaves both sides over
// rounds and prints min / median / max of the ratio (list / reference); each
// Load runs as the first one in a new process, as a user pays it. With
// --memory it prints the resident memory before and after ten ticks. With
// --bulk [rounds] it compares ticking and unticking 1,000 stations in one
// transaction each (AddMany, RemoveMany) with doing it station by station.
// Pin it to one CPU: taskset -c 1 StorageBench --ratios
#include "db/DBTvBroadcast.h"
#include "platform/core/CodePage.h"

#include <benchmark/benchmark.h>
#include <iconv.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int StoredRows = 100000;

// A temporary folder, removed with everything in it.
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

// The list as the data module keeps it: stored, prepared and loaded.
std::unique_ptr<TDBTvBroadcastItems> storedList(const std::string& file)
{
    auto list = std::make_unique<TDBTvBroadcastItems>();
    list->DataSource = file;
    list->SyncDB = true;
    if (!list->PrepareDB() || !list->Load())
        std::abort();
    return list;
}

void exec(sqlite3* db, const char* sql)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        std::abort();
}

// A database file made by the list, holding StoredRows channels.
std::string filledFile(const BenchFolder& folder, const char* name)
{
    const std::string file = folder.file(name);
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
    for (int i = 0; i < StoredRows; ++i) {
        const std::string channelName = "ＮＨＫ総合" + std::to_string(i);
        sqlite3_bind_int(st, 1, i);
        sqlite3_bind_text(st, 2, channelName.data(), static_cast<int>(channelName.size()), SQLITE_TRANSIENT);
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

// The channel a tick adds and removes; not among the stored ones.
void tickChannel(TDBTvBroadcastItem& c, int i)
{
    c.Name = Utf8ToCp932Lossy("ＢＳテスト" + std::to_string(i));
    c.ChannelNo = StoredRows + i;
    c.ChannelEx = -1;
    c.PageNo = 1;
    c.ModeInt = 1;
    c.AreaStr = "13";
    c.UseTvGuide = true;
    c.GenreName = Utf8ToCp932Lossy("ニュース");
}

// ---- the two sides

void listTick(TDBTvBroadcastItems& list, TDBTvBroadcastItem& c)
{
    if (!list.Add(&c))
        std::abort();
    list.Remove(&c);
}

void rawTick(const std::string& file, const TDBTvBroadcastItem& c)
{
    // Texts go in as UTF-8, as the list stores valid code page 932.
    const std::string name = Cp932ToUtf8Lossy(c.Name);
    const std::string genre = Cp932ToUtf8Lossy(c.GenreName);
    sqlite3* db = nullptr;
    sqlite3_stmt* st = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    exec(db, "BEGIN IMMEDIATE");
    sqlite3_prepare_v2(db,
                       "INSERT INTO TVChannel(ChannelNo,ChannelEx,Name,Enabled,PageNo,ModeInt,AreaStr,"
                       "ExtensionIndex,Extended,ExtendTime,UseTvGuide,UseCsAnalog,UseCsDigital,UseBsDigital,"
                       "BsAnalog,IndexNo,GenreName) SELECT ?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,? WHERE NOT EXISTS "
                       "(SELECT 1 FROM TVChannel WHERE ChannelNo = ? AND ChannelEx = ? AND Name = ?);",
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
    sqlite3_bind_int(st, 18, c.ChannelNo);
    sqlite3_bind_int(st, 19, c.ChannelEx);
    sqlite3_bind_text(st, 20, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(st) != SQLITE_DONE)
        std::abort();
    sqlite3_finalize(st);
    exec(db, "COMMIT");
    sqlite3_close(db);

    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    exec(db, "BEGIN IMMEDIATE");
    sqlite3_prepare_v2(db, "DELETE FROM TVChannel WHERE ChannelNo = ? AND ChannelEx = ? AND Name = ?;", -1, &st,
                       nullptr);
    sqlite3_bind_int(st, 1, c.ChannelNo);
    sqlite3_bind_int(st, 2, c.ChannelEx);
    sqlite3_bind_text(st, 3, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(st) != SQLITE_DONE)
        std::abort();
    sqlite3_finalize(st);
    exec(db, "COMMIT");
    sqlite3_close(db);
}

std::unique_ptr<TDBTvBroadcastItems> listLoad(const std::string& file)
{
    auto list = std::make_unique<TDBTvBroadcastItems>();
    list->DataSource = file;
    list->SyncDB = true;
    if (!list->Load() || list->Count() != StoredRows)
        std::abort();
    return list;
}

// UTF-8 column text into code page 932, as the records hold it.
class Cp932Text {
public:
    Cp932Text() : cd_(iconv_open("CP932", "UTF-8")) {}
    ~Cp932Text() { iconv_close(cd_); }
    Cp932Text(const Cp932Text&) = delete;
    Cp932Text& operator=(const Cp932Text&) = delete;

    AnsiString operator()(const unsigned char* text, int size) const
    {
        const auto* begin = reinterpret_cast<const char*>(text);
        const auto n = static_cast<std::size_t>(size);
        if (std::all_of(begin, begin + n, [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
            return AnsiString(begin, n);
        char buffer[256];
        char* src = const_cast<char*>(begin);
        std::size_t srcLeft = n;
        char* dst = buffer;
        std::size_t dstLeft = sizeof buffer;
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd_, &src, &srcLeft, &dst, &dstLeft) == static_cast<std::size_t>(-1))
            std::abort();
        return AnsiString(buffer, sizeof buffer - dstLeft);
    }

private:
    iconv_t cd_;
};

std::vector<std::unique_ptr<TDBTvBroadcastItem>> rawLoad(const std::string& file)
{
    static const Cp932Text cp932;
    std::vector<std::unique_ptr<TDBTvBroadcastItem>> records;
    sqlite3* db = nullptr;
    sqlite3_stmt* st = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_prepare_v2(db,
                       "SELECT ChannelNo,ChannelEx,Name,Enabled,PageNo,ModeInt,AreaStr,ExtensionIndex,Extended,"
                       "ExtendTime,UseTvGuide,UseCsAnalog,UseCsDigital,UseBsDigital,BsAnalog,IndexNo,GenreName "
                       "FROM TVChannel;",
                       -1, &st, nullptr);
    const auto text = [&](int col) { return cp932(sqlite3_column_text(st, col), sqlite3_column_bytes(st, col)); };
    while (sqlite3_step(st) == SQLITE_ROW) {
        auto c = std::make_unique<TDBTvBroadcastItem>();
        c->ChannelNo = sqlite3_column_int(st, 0);
        c->ChannelEx = sqlite3_column_int(st, 1);
        c->Name = text(2);
        c->Enabled = sqlite3_column_int(st, 3) != 0;
        c->PageNo = sqlite3_column_int(st, 4);
        c->ModeInt = sqlite3_column_int(st, 5);
        c->AreaStr = text(6);
        c->ExtensionIndex = sqlite3_column_int(st, 7);
        c->Extended = sqlite3_column_int(st, 8) != 0;
        c->ExtendTime = sqlite3_column_int(st, 9);
        c->UseTvGuide = sqlite3_column_int(st, 10) != 0;
        c->UseCsAnalog = sqlite3_column_int(st, 11) != 0;
        c->UseCsDigital = sqlite3_column_int(st, 12) != 0;
        c->UseBsDigital = sqlite3_column_int(st, 13) != 0;
        c->BsAnalog = sqlite3_column_int(st, 14) != 0;
        c->IndexNo = sqlite3_column_int(st, 15);
        c->GenreName = text(16);
        records.push_back(std::move(c));
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    if (records.size() != StoredRows)
        std::abort();
    return records;
}

// ---- Google Benchmark

struct TickFixture {
    BenchFolder folder;
    std::string file = filledFile(folder, "Pemvik.mdb");
};

void BM_TickList(benchmark::State& state)
{
    TickFixture f;
    auto list = storedList(f.file);
    TDBTvBroadcastItem c;
    tickChannel(c, 1);
    for (auto _ : state)
        listTick(*list, c);
}
BENCHMARK(BM_TickList)->Unit(benchmark::kMicrosecond);

void BM_TickRawSql(benchmark::State& state)
{
    TickFixture f;
    TDBTvBroadcastItem c;
    tickChannel(c, 1);
    for (auto _ : state)
        rawTick(f.file, c);
}
BENCHMARK(BM_TickRawSql)->Unit(benchmark::kMicrosecond);

void BM_LoadList(benchmark::State& state)
{
    TickFixture f;
    for (auto _ : state) {
        auto list = listLoad(f.file);
        state.PauseTiming();
        list.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadList)->Unit(benchmark::kMillisecond);

void BM_LoadRawSelect(benchmark::State& state)
{
    TickFixture f;
    for (auto _ : state) {
        auto records = rawLoad(f.file);
        state.PauseTiming();
        records.clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadRawSelect)->Unit(benchmark::kMillisecond);

// ---- interleaved rounds

// Wall-clock and CPU seconds of one piece of work.
struct Took {
    double wall = 0;
    double cpu = 0;
};

double cpuNow()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

Took measure(const std::function<void()>& work)
{
    const double cpu = cpuNow();
    const auto start = std::chrono::steady_clock::now();
    work();
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), cpuNow() - cpu};
}

// Runs Work in a new process and answers what it measured there.
Took inNewProcess(const std::function<Took()>& work)
{
    int fds[2];
    if (pipe(fds) != 0)
        std::abort();
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        const Took t = work();
        if (write(fds[1], &t, sizeof t) != sizeof t)
            _exit(1);
        _exit(0);
    }
    close(fds[1]);
    Took t;
    if (read(fds[0], &t, sizeof t) != sizeof t)
        std::abort();
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return t;
}

void printRatios(const char* what, std::vector<double> ratios)
{
    std::sort(ratios.begin(), ratios.end());
    std::printf("%-52s min %.3f  median %.3f  max %.3f  (%zu rounds)\n", what, ratios.front(),
                ratios[ratios.size() / 2], ratios.back(), ratios.size());
}

int runRatios(int rounds)
{
    BenchFolder folder;
    const std::string listFile = filledFile(folder, "list.mdb");
    const std::string rawFile = filledFile(folder, "raw.mdb");
    constexpr int TicksPerRound = 10;
    std::vector<double> tickWall, tickCpu, loadWall, loadCpu;
    {
        auto list = storedList(listFile);
        TDBTvBroadcastItem c;
        for (int r = 0; r < rounds; ++r) {
            Took l, w;
            // Which side goes first alternates from round to round.
            for (int side = 0; side < 2; ++side) {
                if ((side + r) % 2 == 0)
                    l = measure([&] {
                        for (int i = 0; i < TicksPerRound; ++i) {
                            tickChannel(c, i);
                            listTick(*list, c);
                        }
                    });
                else
                    w = measure([&] {
                        for (int i = 0; i < TicksPerRound; ++i) {
                            tickChannel(c, i);
                            rawTick(rawFile, c);
                        }
                    });
            }
            tickWall.push_back(l.wall / w.wall);
            tickCpu.push_back(l.cpu / w.cpu);
        }
    }
    for (int r = 0; r < rounds; ++r) {
        Took l, w;
        for (int side = 0; side < 2; ++side) {
            if ((side + r) % 2 == 0)
                l = inNewProcess([&] {
                    std::unique_ptr<TDBTvBroadcastItems> list;
                    return measure([&] { list = listLoad(listFile); });
                });
            else
                w = inNewProcess([&] {
                    std::vector<std::unique_ptr<TDBTvBroadcastItem>> records;
                    return measure([&] { records = rawLoad(rawFile); });
                });
        }
        loadWall.push_back(l.wall / w.wall);
        loadCpu.push_back(l.cpu / w.cpu);
    }
    printRatios("tick, 100,000 stored: list / raw SQL (wall)", tickWall);
    printRatios("tick, 100,000 stored: list / raw SQL (CPU)", tickCpu);
    printRatios("load 100,000 rows, new process: list / SELECT (wall)", loadWall);
    printRatios("load 100,000 rows, new process: list / SELECT (CPU)", loadCpu);
    return 0;
}

// Select all over 1,000 stations and back: AddMany then RemoveMany (one
// transaction each) against Add and Remove of each station, on the list with
// 100,000 stored.
int runBulk(int rounds)
{
    BenchFolder folder;
    const std::string file = filledFile(folder, "Pemvik.mdb");
    auto list = storedList(file);
    std::vector<std::unique_ptr<TDBTvBroadcastItem>> stations;
    for (int i = 0; i < 1000; ++i) {
        stations.push_back(std::make_unique<TDBTvBroadcastItem>());
        tickChannel(*stations.back(), i);
    }
    std::vector<TDBListItem*> sources;
    std::vector<const TDBListItem*> probes;
    for (const auto& s : stations) {
        sources.push_back(s.get());
        probes.push_back(s.get());
    }
    std::vector<double> tickWall, tickCpu, untickWall, untickCpu;
    for (int r = 0; r < rounds; ++r) {
        Took bulkTick, bulkUntick, singleTick, singleUntick;
        for (int side = 0; side < 2; ++side) {
            if ((side + r) % 2 == 0) {
                bulkTick = measure([&] { list->AddMany(sources); });
                bulkUntick = measure([&] {
                    if (list->RemoveMany(probes) != 1000)
                        std::abort();
                });
            } else {
                singleTick = measure([&] {
                    for (TDBListItem* s : sources)
                        if (!list->TDBList::Add(s))
                            std::abort();
                });
                singleUntick = measure([&] {
                    for (const TDBListItem* s : probes)
                        list->Remove(s);
                });
            }
        }
        tickWall.push_back(bulkTick.wall / singleTick.wall);
        tickCpu.push_back(bulkTick.cpu / singleTick.cpu);
        untickWall.push_back(bulkUntick.wall / singleUntick.wall);
        untickCpu.push_back(bulkUntick.cpu / singleUntick.cpu);
    }
    printRatios("1,000 ticked: AddMany / Add each (wall)", tickWall);
    printRatios("1,000 ticked: AddMany / Add each (CPU)", tickCpu);
    printRatios("1,000 unticked: RemoveMany / Remove each (wall)", untickWall);
    printRatios("1,000 unticked: RemoveMany / Remove each (CPU)", untickCpu);
    return 0;
}

long residentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

int runMemory()
{
    BenchFolder folder;
    const std::string file = filledFile(folder, "Pemvik.mdb");
    // Measured in a new process that only loads and ticks, as the program does.
    inNewProcess([&] {
        auto list = storedList(file);
        const long before = residentKiB();
        TDBTvBroadcastItem c;
        for (int i = 0; i < 10; ++i) {
            tickChannel(c, i);
            listTick(*list, c);
        }
        const long after = residentKiB();
        std::printf("resident memory, 100,000 stored channels: %.1f MB, after ten ticks %.1f MB (+%.1f MB)\n",
                    before / 1024.0, after / 1024.0, (after - before) / 1024.0);
        std::fflush(stdout);
        return Took{};
    });
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "--ratios") == 0)
        return runRatios(argc >= 3 ? std::max(1, std::atoi(argv[2])) : 15);
    if (argc >= 2 && std::strcmp(argv[1], "--bulk") == 0)
        return runBulk(argc >= 3 ? std::max(1, std::atoi(argv[2])) : 3);
    if (argc >= 2 && std::strcmp(argv[1], "--memory") == 0)
        return runMemory();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
