// Cutting big pages: the time must grow with the page, not with its square.
// Pages of 1 MB hold 10,000 entries and pages of 10 MB 100,000; compare the
// two sizes of each cut (and the string-copy reference at the small sizes).
//
// The first cut in a new process is what a user pays (fresh memory for every
// record): "CutPagesBench --first-cut station|area MB" builds the page, then
// times one cut and prints its milliseconds and the page faults it took;
// scripts/bench.sh runs it in a new process per round. The repeated cuts
// below run in one process and reuse memory the allocator kept, so they read
// lower; both run with the allocator's defaults, as the program does.

#include "db/DBTvBroadcast.h"
#include "db/DBTvLocalArea.h"
#include "retrieval/GetTvChOnTvJapanUv.h"
#include "retrieval/GetTvLocalArea.h"
#include "retrieval/StringCutter.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

constexpr std::size_t kMegabyte = 1 << 20;

// Filler lines of the programme grid, to bring a page to its size (when it
// is not that big already).
void Fill(std::string& page, std::size_t size)
{
    if (page.size() >= size)
        return;
    const std::string row = "<TR><TD>6:00</TD><TD>\x83\x6A\x83\x85\x81\x5B\x83\x58</TD><TD>Weather</TD></TR>\n";
    while (page.size() + row.size() <= size)
        page += row;
    page.append(size - page.size(), ' ');
}

std::string StationPage(std::size_t entries, std::size_t size)
{
    // Made room for at once, as the client does for an answer of known
    // length: growing it would leave freed, already touched memory behind
    // for the records to reuse, which the program does not have.
    std::string page;
    page.reserve(std::max(size, entries * 128));
    page += "<HTML><BODY><SELECT name=\"quick_sel\" onChange=\"jump(this)\">\n";
    for (std::size_t i = 0; i < entries; ++i) {
        const std::string n = std::to_string(i);
        page += "<OPTION value=\"gridNormal.php?tikicd=3001&page=" + std::to_string(i / 6 + 1) + "&g#" + n +
                "\" >\x83\x58\x83\x65\x81\x5B\x83\x56\x83\x87\x83\x93 " + n + "</OPTION><!-- " + n + " -->\n";
    }
    page += "</SELECT>\n";
    Fill(page, size);
    return page;
}

std::string AreaPage(std::size_t entries, std::size_t size)
{
    std::string page;
    page.reserve(std::max(size, entries * 128));
    page += "<HTML><BODY><!-- ad banner ends -->\n";
    for (std::size_t i = 0; i < entries; ++i)
        page += "<A href=\"javascript:sendUrl(0,'" + std::to_string(100 + i % 900) +
                "')\">\x92\x6E\x88\xE6 " + std::to_string(i) + "</A> <!-- ------------------------------- -->\n";
    Fill(page, size);
    return page;
}

// Many ends of links before the only link: each of them makes the link come
// out once more, and each pass must not search the page from the start.
std::string RepeatingAreaPage(std::size_t entries, std::size_t size)
{
    std::string page = "<!-- ad banner ends -->";
    for (std::size_t i = 0; i < entries; ++i)
        page += "<B>x</B></A>";
    Fill(page, size - 64);
    page += "<A href=\"javascript:sendUrl(0,'010')\">Sapporo</A>";
    Fill(page, size);
    return page;
}

void KeepDataFolderAway()
{
    ::setenv("XDG_DATA_HOME", std::filesystem::temp_directory_path().c_str(), 1);
}

void BM_CutStationPage(benchmark::State& state)
{
    KeepDataFolderAway();
    const std::string page = StationPage(state.range(0), state.range(1) * kMegabyte);
    TDBTvBroadcastItems channels;
    for (auto _ : state) {
        CutStationPage(page, channels, 0, kTerrestrialGenre);
        benchmark::DoNotOptimize(channels.Count());
    }
    state.counters["entries"] = channels.Count();
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_CutStationPage)->Args({10000, 1})->Args({100000, 10})->Unit(benchmark::kMillisecond);

void BM_CutAreaPage(benchmark::State& state)
{
    KeepDataFolderAway();
    const std::string page = AreaPage(state.range(0), state.range(1) * kMegabyte);
    TDBTvLocalAreaItems areas;
    for (auto _ : state) {
        areas.Clear();
        CutAreaPage(page, areas);
        benchmark::DoNotOptimize(areas.Count());
    }
    state.counters["entries"] = areas.Count();
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_CutAreaPage)->Args({10000, 1})->Args({100000, 10})->Unit(benchmark::kMillisecond);

void BM_CutRepeatingAreaPage(benchmark::State& state)
{
    KeepDataFolderAway();
    const std::string page = RepeatingAreaPage(state.range(0), state.range(1) * kMegabyte);
    TDBTvLocalAreaItems areas;
    for (auto _ : state) {
        areas.Clear();
        CutAreaPage(page, areas);
        benchmark::DoNotOptimize(areas.Count());
    }
    state.counters["entries"] = areas.Count();
}
BENCHMARK(BM_CutRepeatingAreaPage)->Args({10000, 1})->Args({100000, 10})->Unit(benchmark::kMillisecond);

// The reference: the option loop on string copies, each cut rebuilding the
// rest of the selector (no records made, so only the cutting is timed).
void BM_StringCopyOptionLoop(benchmark::State& state)
{
    const std::string page = StationPage(state.range(0), state.range(1) * kMegabyte);
    for (auto _ : state) {
        std::string section;
        CopyBetween("<SELECT name=\"quick_sel\"", "</SELECT>", page, section);
        std::string entry;
        int count = 0;
        for (CutBetween("<OPTION ", "->", section, entry); !entry.empty(); CutBetween("<OPTION ", "->", section, entry))
            ++count;
        benchmark::DoNotOptimize(count);
    }
}
BENCHMARK(BM_StringCopyOptionLoop)->Args({1000, 0})->Args({10000, 1})->Unit(benchmark::kMillisecond);

// The same loop on positions.
void BM_PositionOptionLoop(benchmark::State& state)
{
    const std::string page = StationPage(state.range(0), state.range(1) * kMegabyte);
    for (auto _ : state) {
        TStringCutter section(TStringCutter(page).CopyBetween("<SELECT name=\"quick_sel\"", "</SELECT>"));
        int count = 0;
        for (auto entry = section.CutBetween("<OPTION ", "->"); !entry.empty(); entry = section.CutBetween("<OPTION ", "->"))
            ++count;
        benchmark::DoNotOptimize(count);
    }
}
BENCHMARK(BM_PositionOptionLoop)->Args({1000, 0})->Args({10000, 1})->Args({100000, 10})->Unit(benchmark::kMillisecond);

long MinorFaults()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// One cut of a page of Megabytes (10,000 entries per megabyte), timed alone.
int FirstCut(const std::string& kind, long megabytes)
{
    KeepDataFolderAway();
    const std::size_t entries = static_cast<std::size_t>(megabytes) * 10000;
    const std::size_t size = static_cast<std::size_t>(megabytes) * kMegabyte;
    using Clock = std::chrono::steady_clock;
    double ms = 0;
    long faults = 0;
    std::size_t count = 0;
    if (kind == "station") {
        const std::string page = StationPage(entries, size);
        TDBTvBroadcastItems channels;
        const long before = MinorFaults();
        const auto start = Clock::now();
        CutStationPage(page, channels, 0, kTerrestrialGenre);
        ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        faults = MinorFaults() - before;
        count = static_cast<std::size_t>(channels.Count());
    } else if (kind == "area") {
        const std::string page = AreaPage(entries, size);
        TDBTvLocalAreaItems areas;
        const long before = MinorFaults();
        const auto start = Clock::now();
        CutAreaPage(page, areas);
        ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        faults = MinorFaults() - before;
        count = static_cast<std::size_t>(areas.Count());
    } else {
        return 2;
    }
    if (count != entries) {
        std::fprintf(stderr, "cut %zu entries of %zu\n", count, entries);
        return 1;
    }
    std::printf("%.3f %ld\n", ms, faults);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--first-cut") == 0)
        return FirstCut(argv[2], std::atol(argv[3]));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
