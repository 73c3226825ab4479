// Taking a step back against the step itself, over 1,000 stored stations:
//
//   Untick all: TakeRows of 1,000 stored stations, as すべて解除 does: in one transaction
//     it reads the rows with their keys whole (every column, for the step back) and
//     deletes them, then the list forgets the records (one bulk notice).
//   Undo: PutBackRows of the same rows, as 元に戻す does: in one transaction it checks
//     that no row with their keys is stored, inserts every row with its exact values,
//     then the list takes the records back (one bulk notice).
//
// Both sides change the same 1,000 rows of the same file, each in one transaction; they
// run in turn (untick, undo, untick, ...), so that each starts from the state the other
// left. Prints min / median / max of the ratio undo / untick over the rounds.
// Pin it to one CPU: taskset -c 1 pemvik_db_bench_UndoBench [rounds]
#include "db/DBStoredRows.h"
#include "db/DBTvBroadcast.h"
#include "platform/core/CodePage.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

double seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

}  // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    char folderName[] = "/tmp/pemvik-undo-bench-XXXXXX";
    if (!mkdtemp(folderName))
        return 1;
    const fs::path home = folderName;
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    fs::create_directories(home / "Pemvik");
    int status = 0;
    {
        TDBTvBroadcastItems list;
        list.SyncDB = true;
        list.PrepareDB();
        list.Load();
        std::vector<TDBTvBroadcastItem> sources(1000);
        std::vector<TDBListItem*> add;
        for (int i = 0; i < 1000; ++i) {
            TDBTvBroadcastItem& s = sources[static_cast<std::size_t>(i)];
            s.ChannelNo = i;
            s.ChannelEx = -1;
            s.Name = Utf8ToCp932Lossy("放送局" + std::to_string(i));
            s.AreaStr = "13";
            s.UseTvGuide = true;
            s.GenreName = Utf8ToCp932Lossy("地上波");
            add.push_back(&s);
        }
        StoreRecords(list, add);
        std::vector<const TDBListItem*> all;
        for (TDBListItem* s : add)
            all.push_back(s);
        std::vector<double> ratios;
        std::vector<double> untick;
        std::vector<double> undo;
        for (int r = 0; r < rounds; ++r) {
            const auto t0 = std::chrono::steady_clock::now();
            TDBRowSet rows = TakeRows(list, all);
            const auto t1 = std::chrono::steady_clock::now();
            PutBackRows(list, rows);
            const auto t2 = std::chrono::steady_clock::now();
            if (rows.Count() != 1000 || list.Count() != 1000) {
                std::fprintf(stderr, "round %d: %d rows, %d stored\n", r, rows.Count(), list.Count());
                status = 1;
                break;
            }
            untick.push_back(seconds(t1 - t0));
            undo.push_back(seconds(t2 - t1));
            ratios.push_back(undo.back() / untick.back());
        }
        const auto report = [](const char* name, std::vector<double> v, double scale, const char* unit) {
            std::sort(v.begin(), v.end());
            if (v.empty())
                return;
            std::printf("%-22s min %8.3f  median %8.3f  max %8.3f %s\n", name, v.front() * scale, v[v.size() / 2] * scale,
                        v.back() * scale, unit);
        };
        std::printf("%d rounds, 1,000 stations\n", static_cast<int>(ratios.size()));
        report("untick all (ms)", untick, 1000, "");
        report("undo (ms)", undo, 1000, "");
        report("ratio undo / untick", ratios, 1, "");
    }
    fs::remove_all(home);
    return status;
}
