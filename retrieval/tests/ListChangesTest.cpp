// What changed between a kept station list and a fresh one.

#include "db/DBTvBroadcast.h"
#include "retrieval/ListChanges.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// The defaults let a case give just a name and a channel. The channel, the second number (ex) and
// the page together make up the place of a station.
struct Station {
    std::string name;
    int channel;
    int page = 0;
    int ex = -1;
};

void fill(TDBTvBroadcastItems& list, const std::vector<Station>& stations)
{
    for (const Station& s : stations) {
        auto* item = static_cast<TDBTvBroadcastItem*>(list.AddNew());
        item->Name = s.name;
        item->ChannelNo = s.channel;
        item->PageNo = s.page;
        item->ChannelEx = s.ex;
    }
}

struct Case {
    const char* what;
    std::vector<Station> kept;
    std::vector<Station> fresh;
    // Added holds indexes into the fresh list and dropped indexes into the kept one. A rename
    // gives the fresh index first, then the kept one: {1, 2} says that fresh station 1 was kept
    // station 2.
    std::vector<int> added;
    std::vector<int> dropped;
    std::vector<TStationChanges::Rename> renamed;
};

// Lets gtest print a failing case by its text instead of its raw bytes.
std::ostream& operator<<(std::ostream& os, const Case& c)
{
    return os << c.what;
}

class ListChanges : public testing::TestWithParam<Case> {};

TEST_P(ListChanges, FindsAddedDroppedAndRenamed)
{
    const Case& c = GetParam();
    TDBTvBroadcastItems kept, fresh;
    fill(kept, c.kept);
    fill(fresh, c.fresh);
    const TStationChanges changes = CompareStations(kept, fresh);
    EXPECT_EQ(changes.Added, c.added);
    EXPECT_EQ(changes.Dropped, c.dropped);
    EXPECT_EQ(changes.Renamed, c.renamed);
    // Empty() must agree with the three lists, so it is worked out here from the expected ones.
    EXPECT_EQ(changes.Empty(), c.added.empty() && c.dropped.empty() && c.renamed.empty());
}

// Stations of the same name and place pair off first; what is left pairs off by place as renames,
// and the rest is added or dropped. With "A" kept twice and found three times, the first two pair
// off and fresh index 2 is added.
const Case kCases[] = {
    {"both empty", {}, {}, {}, {}, {}},
    {"the same list", {{"NHK", 1}, {"TBS", 6}}, {{"NHK", 1}, {"TBS", 6}}, {}, {}, {}},
    {"the same stations in another order", {{"NHK", 1}, {"TBS", 6}}, {{"TBS", 6}, {"NHK", 1}}, {}, {}, {}},
    {"nothing kept: all new", {}, {{"NHK", 1}, {"TBS", 6}}, {0, 1}, {}, {}},
    {"nothing fresh: all dropped", {{"NHK", 1}, {"TBS", 6}}, {}, {}, {0, 1}, {}},
    {"one added at the end", {{"NHK", 1}}, {{"NHK", 1}, {"MX", 9}}, {1}, {}, {}},
    {"one dropped in the middle", {{"NHK", 1}, {"ETV", 2}, {"TBS", 6}}, {{"NHK", 1}, {"TBS", 6}}, {}, {1}, {}},
    {"renamed on the same channel and page", {{"NHK", 1}, {"Old", 6}}, {{"NHK", 1}, {"New", 6}}, {}, {}, {{1, 1}}},
    {"same name, other channel: dropped and added", {{"TBS", 6}}, {{"TBS", 7}}, {0}, {0}, {}},
    {"new name on another page is no rename", {{"Old", 6, 0}}, {{"New", 6, 1}}, {0}, {0}, {}},
    {"the second number is part of the place", {{"BS", 101, 0, 1}}, {{"BS", 101, 0, 2}}, {0}, {0}, {}},
    {"letter case counts", {{"nhk", 1}}, {{"NHK", 1}}, {}, {}, {{0, 0}}},
    {"repeats pair off in order", {{"A", 1}, {"A", 1}}, {{"A", 1}, {"A", 1}, {"A", 1}}, {2}, {}, {}},
    {"two renames on one channel pair off in order", {{"a", 5}, {"b", 5}}, {{"c", 5}, {"d", 5}}, {}, {},
     {{0, 0}, {1, 1}}},
    {"added, dropped and renamed at once",
     {{"NHK", 1}, {"ETV", 2}, {"Old", 6}}, {{"NHK", 1}, {"New", 6}, {"MX", 9}}, {2}, {1}, {{1, 2}}},
    {"code page 932 bytes compared byte for byte",
     {{"\x83\x65\x83\x8c\x93\x8c", 7}}, {{"\x83\x65\x83\x8c\x93\x8c", 7}}, {}, {}, {}},
};

// Without a name function gtest numbers the tests by their position in kCases; the printed text
// tells which case failed.
INSTANTIATE_TEST_SUITE_P(Cases, ListChanges, testing::ValuesIn(kCases));

}  // namespace
