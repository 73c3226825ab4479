// What a station frame learns from the kept copy of its list: marks of new and
// renamed stations, stored stations the site gave up, and the offline copy.

#include "app/KeptListBar.h"
#include "app/Sjis.h"
#include "app/StationHistory.h"
#include "db/DBTvBroadcast.h"
#include "platform/widgets/StdCtrls.h"
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <string>
#include <vector>

namespace {

using testsupport::EnvValue;
using testsupport::TempDir;

// Only these two values vary between test lists; fill gives every item the same ChannelEx and
// ModeInt, so a difference between two lists comes from a name or a channel number.
struct Station {
    std::string name;
    int channel;
};

// Clears first, so the list holds exactly these stations in this order. ModeInt is 1 for every
// list, even one that stands for CS or terrestrial stations; the old-file test below depends on
// that.
void fill(TDBTvBroadcastItems& list, const std::vector<Station>& stations)
{
    list.Clear();
    for (const Station& s : stations) {
        auto* item = static_cast<TDBTvBroadcastItem*>(list.AddNew());
        item->Name = s.name;
        item->ChannelNo = s.channel;
        item->ChannelEx = -1;
        item->ModeInt = 1;
    }
}

// Copies the names out, so results are compared by text and order and not by item address.
std::vector<std::string> names(const std::vector<const TDBTvBroadcastItem*>& stations)
{
    std::vector<std::string> result;
    for (const auto* s : stations)
        result.push_back(s->Name);
    return result;
}

class StationHistoryTest : public testing::Test {
protected:
    // Must stay the first member: data and file are both built from it, and members are
    // initialised in the order they are declared.
    TempDir dir;
    EnvValue data{"XDG_DATA_HOME", dir.str()};
    std::string file = (dir.path() / "cache" / "KeptLists.sqlite").string();
};

TEST_F(StationHistoryTest, MarksWhatChangedSinceTheKeptCopy)
{
    // From first to second, 141 keeps its channel under another name, 151 disappears and 171 is
    // added. The stored list runs in the opposite order to first, so the order check below can
    // tell which list decides.
    TDBTvBroadcastItems first, second, stored;
    fill(first, {{"NHK BS1", 101}, {"BS Old", 141}, {"BS Gone", 151}, {"BS Kept", 161}});
    fill(second, {{"NHK BS1", 101}, {"BS New Name", 141}, {"BS Kept", 161}, {"BS Fresh", 171}});
    fill(stored, {{"BS Gone", 151}, {"BS Old", 141}, {"NHK BS1", 101}});

    {
        // The inner scope destroys this history before the next one opens the same file, so the
        // second run can know the first list only through what was kept on disk.
        TStationHistory history(file);
        history.SetList(TBroadcastKind::Bs);
        history.Downloaded(first, 1.0);
        for (int i = 0; i < first.Count(); ++i) {
            EXPECT_FALSE(history.IsNew(i)) << "nothing kept before: nothing is new";
            EXPECT_EQ(history.OldName(i), nullptr);
        }
        EXPECT_TRUE(history.GoneButStored(stored).empty());
    }
    // The next run downloads the changed list.
    TStationHistory history(file);
    history.SetList(TBroadcastKind::Bs);
    history.Downloaded(second, 2.0);
    std::vector<bool> isNew;
    for (int i = 0; i < second.Count(); ++i)
        isNew.push_back(history.IsNew(i));
    // Only 171 is new. Index 1 has an unknown name, but its channel 141 was in the kept copy, so
    // it counts as renamed.
    EXPECT_EQ(isNew, (std::vector<bool>{false, false, false, true}));
    // An assertion, because the next line dereferences the pointer.
    ASSERT_NE(history.OldName(1), nullptr);
    EXPECT_EQ(*history.OldName(1), "BS Old");
    EXPECT_EQ(history.OldName(0), nullptr);
    // Stored and gone (or renamed): offered for removal, in the kept copy's order.
    EXPECT_EQ(names(history.GoneButStored(stored)), (std::vector<std::string>{"BS Old", "BS Gone"}));

    // Another list forgets the marks.
    history.SetList(TBroadcastKind::Cs);
    // Index 3 was new a moment ago, so a mark left over from the BS list would show here.
    EXPECT_FALSE(history.IsNew(3));
    EXPECT_TRUE(history.GoneButStored(stored).empty());
}

TEST_F(StationHistoryTest, OfflineGivesTheLastGoodCopyOfThatList)
{
    TDBTvBroadcastItems bs, tokyo;
    fill(bs, {{"NHK BS1", 101}, {"BS Kept", 161}});
    fill(tokyo, {{"NHK", 1}});
    TStationHistory history(file);
    TDateTime at = 0;
    history.SetList(TBroadcastKind::Bs);
    EXPECT_EQ(history.Offline(at), nullptr) << "nothing kept yet";
    history.Downloaded(bs, 3.25);
    history.SetList(TBroadcastKind::Terrestrial, "008");
    history.Downloaded(tokyo, 4.0);

    // Going back to BS must bring its own time, 3.25, and not the 4.0 of the list downloaded last.
    history.SetList(TBroadcastKind::Bs);
    const TDBTvBroadcastItems* kept = history.Offline(at);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(at, 3.25);
    ASSERT_EQ(kept->Count(), 2);
    EXPECT_EQ(kept->Items(1)->Name, "BS Kept");
    // Same kind, different region: only "008" was kept, so the region has to be part of what a
    // copy is found by.
    history.SetList(TBroadcastKind::Terrestrial, "009");
    EXPECT_EQ(history.Offline(at), nullptr) << "another region has no copy";
}

TEST_F(StationHistoryTest, TheOfflineCopyCarriesItsListsKindAlsoFromAnOldFile)
{
    // Earlier versions kept every satellite list with the BS digital kind (1).
    TDBTvBroadcastItems old;
    fill(old, {{"CS One", 250}, {"CS Two", 251}});
    // Writes under the CS key directly, with the items still carrying ModeInt 1 from fill, which
    // reproduces the old file's content.
    ASSERT_TRUE(TKeptLists(file).KeepStations(TKeptLists::StationsKey(TBroadcastKind::Cs), old, 2.0));
    TStationHistory history(file);
    history.SetList(TBroadcastKind::Cs);
    TDateTime at = 0;
    const TDBTvBroadcastItems* kept = history.Offline(at);
    ASSERT_NE(kept, nullptr);
    ASSERT_EQ(kept->Count(), 2);
    // The rows went in with 1 and must come out with 2, so the kind has to follow the selected
    // list and not the kept row.
    for (int i = 0; i < kept->Count(); ++i)
        EXPECT_EQ(kept->Items(i)->ModeInt, 2);
}

TEST_F(StationHistoryTest, AnUnusableCacheOnlyLosesTheExtras)
{
    // A regular file stands where the path needs a folder, so the cache file below it can be
    // neither created nor opened.
    testsupport::writeFile(dir.path() / "blocker", "x");
    TStationHistory history((dir.path() / "blocker" / "KeptLists.sqlite").string());
    TDBTvBroadcastItems bs, stored;
    fill(bs, {{"NHK BS1", 101}});
    TDateTime at = 0;
    history.SetList(TBroadcastKind::Bs);
    history.Downloaded(bs, 1.0);
    EXPECT_FALSE(history.IsNew(0));
    EXPECT_EQ(history.Offline(at), nullptr);
    // The file in the way must not be replaced to make room for the cache.
    EXPECT_EQ(testsupport::readFile(dir.path() / "blocker"), "x");
}

TEST_F(StationHistoryTest, TheBarTellsOfflineAndGoneStations)
{
    // QApplication keeps referring to argc and argv, so they are declared before it and outlive
    // it. It must in turn exist before the first widget, the bar.
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    TKeptListBar bar(nullptr);
    bar.SetBounds(0, 0, 300, 0);
    EXPECT_FALSE(bar.Visible());
    EXPECT_EQ(bar.Height(), 0) << "no room taken when there is nothing to tell";

    int retries = 0;
    std::vector<std::string> removed;
    bar.OnRetry = [&] { ++retries; };
    bar.OnRemove = [&](const TDBTvBroadcastItem* s) { removed.push_back(s->Name); };
    bar.ShowOffline(EncodeDateTime(2026, 12, 14, 21, 3, 0));
    EXPECT_EQ(bar.OfflineText(), Sjis("オフライン: 2026/12/14 21:03 時点の一覧"));
    TDBTvBroadcastItems gone;
    fill(gone, {{"BS Gone", 151}});
    // The bar gets a pointer to an item that the list gone owns, so that list has to live past the
    // clicks below.
    bar.SetGone({gone.Items(0)});
    EXPECT_TRUE(bar.Visible());
    // One row for the offline notice and one for the single gone station.
    EXPECT_EQ(bar.Height(), 2 * TKeptListBar::kRowHeight);
    EXPECT_EQ(bar.GoneText(0), Sjis("掲載終了: ") + "BS Gone (151ch)");
    bar.RetryButton()->Click();
    bar.RemoveButton(0)->Click();
    EXPECT_EQ(retries, 1);
    EXPECT_EQ(removed, (std::vector<std::string>{"BS Gone"}));
    bar.Clear();
    EXPECT_FALSE(bar.Visible());
}

}  // namespace
