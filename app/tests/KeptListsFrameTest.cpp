// The last good lists kept in the cache folder: offline use when the listing
// site is down, and what changed when it offers another version of a list.

#include "app/FormLindoraUnit.h"
#include "app/FrameConfigAreaUnit.h"
#include "app/FrameConfigStationsUnit.h"
#include "app/FrameConfigTvUnit.h"
#include "app/KeptListBar.h"
#include "app/KeptStations.h"
#include "app/Sjis.h"
#include "app/tests/support/AppTest.h"
#include "db/DBTvBroadcast.h"
#include "db/DBTvLocalArea.h"
#include "platform/widgets/CheckLst.h"
#include "platform/widgets/ComCtrls.h"
#include "platform/widgets/StdCtrls.h"
#include "retrieval/KeptLists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>

using namespace apptest;

namespace {

class KeptListsFrame : public AppTest {
protected:
    TFrameConfigStations* bs() const { return frame()->FrameBS; }
    TKeptListBar* bar() const { return bs()->Kept()->Bar(); }
    std::string keptFile() const { return (cache.path() / "Pemvik" / "KeptLists.sqlite").string(); }

    void openAndWaitForBs()
    {
        openWindow();
        PUMP_UNTIL(isShown(bs()->TSList) || isShown(bs()->TSError));
    }

    int storedRows(const std::string& where = "1=1") const
    {
        return static_cast<int>(sql("SELECT Name FROM TVChannel WHERE " + where).size());
    }
};

TEST_F(KeptListsFrame, AGoodDownloadIsKeptAndStandsInWhenTheSiteIsDown)
{
    const std::vector<std::string> names = dumpedStationNames("3001");
    openAndWaitForBs();
    ASSERT_TRUE(isShown(bs()->TSList));
    EXPECT_FALSE(bar()->Visible()) << "nothing to tell after a first download";
    // The other lists download alongside; a busy machine may finish them last.
    PUMP_UNTIL(isShown(frame()->FrameArea->TSList) && isShown(frame()->FrameCS->TSList) &&
               isShown(frame()->FrameE2->TSList));
    {
        TKeptLists kept(keptFile());
        TDBTvBroadcastItems back;
        TDateTime at = 0;
        ASSERT_TRUE(kept.ReadStations(TKeptLists::StationsKey(TBroadcastKind::Bs), back, at));
        EXPECT_EQ(back.Count(), static_cast<int>(names.size()));
        // Every list is kept with its own kind.
        for (const auto& [kind, modeInt] : {std::pair{TBroadcastKind::Bs, 1}, std::pair{TBroadcastKind::Cs, 2},
                                            std::pair{TBroadcastKind::E2, 3}}) {
            ASSERT_TRUE(kept.ReadStations(TKeptLists::StationsKey(kind), back, at)) << modeInt;
            ASSERT_GT(back.Count(), 0);
            for (int i = 0; i < back.Count(); ++i)
                EXPECT_EQ(back.Items(i)->ModeInt, modeInt);
        }
        TDBTvLocalAreaItems areas;
        EXPECT_TRUE(kept.ReadAreas(areas, at)) << "the region list is kept too";
    }
    closeWindow();

    // The next start cannot reach the site: the kept list shows, offline.
    breakSite();
    openAndWaitForBs();
    ASSERT_TRUE(isShown(bs()->TSList)) << "the kept list stands in for the error page";
    EXPECT_EQ(texts(bs()->ChkLbox), names);
    ASSERT_TRUE(bar()->Visible());
    EXPECT_EQ(bar()->OfflineText().rfind(Sjis("オフライン: "), 0), 0u);
    EXPECT_NE(bar()->OfflineText().find(Sjis(" 時点の一覧")), std::string::npos);
    // The strip pushes the list down; it is not covered.
    EXPECT_GE(bs()->GBoxCh->Top(), bar()->Height());

    // Ticking works as usual from the kept list.
    clickBox(bs()->ChkLbox, 0);
    EXPECT_TRUE(bs()->ChkLbox->Checked(0));
    EXPECT_EQ(storedRows("ModeInt = 1"), 1);

    // The site is back: "再試行" downloads again and the offline line goes.
    healSite();
    clickButton(bar()->RetryButton());
    PUMP_UNTIL(isShown(bs()->TSList) && !bar()->Visible());
    EXPECT_EQ(bs()->GBoxCh->Top(), 0);
    EXPECT_TRUE(bs()->ChkLbox->Checked(0)) << "the tick is the stored state";
}

TEST_F(KeptListsFrame, NothingKeptShowsTheErrorPage)
{
    breakSite();
    openAndWaitForBs();
    EXPECT_TRUE(isShown(bs()->TSError));
    EXPECT_FALSE(bar()->Visible());
}

TEST_F(KeptListsFrame, AChangedListMarksNewRenamedAndGoneStations)
{
    const std::vector<std::string> names = dumpedStationNames("3001");
    ASSERT_GE(names.size(), 3u);
    openAndWaitForBs();
    ASSERT_TRUE(isShown(bs()->TSList));
    // The user receives the second and the third station.
    clickBox(bs()->ChkLbox, 1);
    clickBox(bs()->ChkLbox, 2);
    ASSERT_EQ(storedRows("ModeInt = 1"), 2);
    closeWindow();

    // The site renamed the second, dropped the third and added one.
    site->control("changed=1");
    openAndWaitForBs();
    ASSERT_TRUE(isShown(bs()->TSList));
    const std::vector<std::string> shown = texts(bs()->ChkLbox);
    ASSERT_EQ(shown.size(), names.size());
    EXPECT_EQ(shown[0], names[0]);
    EXPECT_EQ(shown[1], names[1] + Sjis("プラス （旧名: ") + names[1] + Sjis("）"));
    EXPECT_EQ(shown.back(), Sjis("デモ新局 【新】"));
    EXPECT_EQ(storedRows("ModeInt = 1"), 2) << "nothing stored changes by itself";

    // Both stored stations are offered for removal: the dropped one and the old name.
    ASSERT_TRUE(bar()->Visible());
    ASSERT_EQ(bar()->GoneCount(), 2);
    EXPECT_EQ(bar()->GoneText(0), Sjis("掲載終了: ") + names[1] + " (102ch)");
    EXPECT_EQ(bar()->GoneText(1), Sjis("掲載終了: ") + names[2] + " (103ch)");
    const int top = bs()->GBoxCh->Top();
    clickButton(bar()->RemoveButton(1));
    EXPECT_EQ(storedRows("ModeInt = 1"), 1);
    EXPECT_EQ(storedRows("ChannelNo = 103"), 0) << "the gone station's row is removed";
    ASSERT_EQ(bar()->GoneCount(), 1);
    EXPECT_LT(bs()->GBoxCh->Top(), top) << "the strip gives its row back";
    EXPECT_EQ(channelRows(), 1);
}

// A cache file that is not ours: the program works as without it, and the file keeps every byte.
TEST_F(KeptListsFrame, AnUnreadableCacheIsLeftAlone)
{
    std::string bytes;
    for (int i = 0; i < 4096; ++i)
        bytes += static_cast<char>((i * 31) % 256);
    std::filesystem::create_directories(cache.path() / "Pemvik");
    testsupport::writeFile(keptFile(), bytes);
    openAndWaitForBs();
    ASSERT_TRUE(isShown(bs()->TSList));
    EXPECT_EQ(texts(bs()->ChkLbox), dumpedStationNames("3001"));
    clickBox(bs()->ChkLbox, 0);
    EXPECT_EQ(storedRows("ModeInt = 1"), 1);
    closeWindow();
    breakSite();
    openAndWaitForBs();
    EXPECT_TRUE(isShown(bs()->TSError)) << "no kept copy to stand in";
    EXPECT_EQ(testsupport::readFile(keptFile()), bytes);
}

// The kept lists' file a link to the stored lists' database, or another
// program's SQLite file: a start with the site down leaves each byte for byte.
TEST_F(KeptListsFrame, ALinkedOrForeignCacheFileIsLeftAlone)
{
    openAndWaitForBs();
    ASSERT_TRUE(isShown(bs()->TSList));
    clickBox(bs()->ChkLbox, 0);
    closeWindow();
    std::filesystem::remove(keptFile());
    const auto foreign = data.path() / "other.sqlite";
    std::filesystem::copy_file(databaseFile(), foreign);
    for (const auto& target : {databaseFile(), foreign}) {
        SCOPED_TRACE(target.string());
        std::filesystem::remove(keptFile());
        std::filesystem::create_symlink(target, keptFile());
        const std::string before = testsupport::readFile(target);
        breakSite();
        openAndWaitForBs();
        EXPECT_TRUE(isShown(bs()->TSError)) << "no kept copy to stand in";
        closeWindow();
        healSite();
        EXPECT_EQ(testsupport::readFile(target), before);
        EXPECT_FALSE(std::filesystem::exists(target.string() + "-wal"));
    }
    // The foreign file in the cache's own place.
    std::filesystem::remove(keptFile());
    std::filesystem::copy_file(foreign, keptFile());
    const std::string before = testsupport::readFile(keptFile());
    breakSite();
    openAndWaitForBs();
    EXPECT_TRUE(isShown(bs()->TSError));
    closeWindow();
    EXPECT_EQ(testsupport::readFile(keptFile()), before);
}

}  // namespace
