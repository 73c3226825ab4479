// The terrestrial page over real HTTP against the demo listing site: regions,
// the stations of a region, and the road of one tick into the database, the
// channel list and the region's tick.

#include "app/FormLindoraUnit.h"
#include "app/FrameConfigAreaUnit.h"
#include "app/FrameConfigStationsUnit.h"
#include "app/FrameConfigTvUnit.h"
#include "app/StationListSource.h"
#include "app/Sjis.h"
#include "app/tests/support/AppTest.h"
#include "listview/ListViewV.h"
#include "listview/PanelDBListTvBroadcast.h"
#include "platform/core/CodePage.h"
#include "platform/widgets/CheckLst.h"
#include "platform/widgets/ComCtrls.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/StdCtrls.h"

#include <algorithm>

using namespace apptest;

namespace {

class Terrestrial : public AppTest {
protected:
    // Selects region Index by its text and waits for its stations.
    void selectRegion(int Index)
    {
        clickText(area()->ChkLbox, Index);
        ASSERT_EQ(area()->ChkLbox->ItemIndex(), Index);
        PUMP_UNTIL(isShown(stations()->TSList));
    }

    int regionIndex(const std::string& areaStr) const
    {
        const auto areas = dumpedAreas();
        const auto it = std::find_if(areas.begin(), areas.end(), [&](const DumpedArea& a) { return a.areaStr == areaStr; });
        return it == areas.end() ? -1 : static_cast<int>(it - areas.begin());
    }

    std::vector<std::vector<std::string>> storedChannels() const
    {
        return sql("SELECT Name, ModeInt, AreaStr, ChannelEx FROM TVChannel ORDER BY rowid");
    }
};

TEST_F(Terrestrial, FirstStartReadsThenShowsAndStoresTheRegions)
{
    openWindow();
    // Nothing stored yet: the reading page until the download ends.
    EXPECT_TRUE(isShown(area()->TSRead));
    EXPECT_EQ(area()->PanelRead->Caption(), Sjis("情報取得中"));
    EXPECT_EQ(channelRows(), 0);
    EXPECT_EQ(frame()->PanelChannels->ListView->Columns->Count(), 4);
    PUMP_UNTIL(isShown(area()->TSList));

    const auto expected = dumpedAreas();
    ASSERT_FALSE(expected.empty());
    std::vector<std::string> names;
    for (const DumpedArea& a : expected)
        names.push_back(a.name);
    EXPECT_EQ(texts(area()->ChkLbox), names);
    EXPECT_EQ(ticks(area()->ChkLbox), std::vector<bool>(expected.size(), false));
    const auto rows = sql("SELECT AreaStr, Name FROM TVLocalArea ORDER BY rowid");
    ASSERT_EQ(rows.size(), expected.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i][0], expected[i].areaStr);
        EXPECT_EQ(rows[i][1], Cp932ToUtf8Lossy(expected[i].name));
    }
    // The station frame waits for a region to be chosen.
    EXPECT_FALSE(stations()->isVisible());
}

TEST_F(Terrestrial, TickStoresTheStationAndTicksItsRegion)
{
    openWithRegions();
    const int region = 2;
    TCheckListBox* regions = area()->ChkLbox;
    const std::string areaStr = dumpedAreas().at(region).areaStr;
    clickText(regions, region);
    EXPECT_TRUE(stations()->isVisible());
    EXPECT_TRUE(isShown(stations()->TSRead));
    PUMP_UNTIL(isShown(stations()->TSList));

    TCheckListBox* list = stations()->ChkLbox;
    EXPECT_EQ(texts(list), dumpedStationNames(areaStr));
    ASSERT_GE(list->Count(), 2);
    EXPECT_FALSE(regions->Checked(region));

    // Tick the first station by its box, the second by keyboard.
    clickBox(list, 0);
    clickText(list, 1);
    pressSpace(list);
    auto rows = storedChannels();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][0], Cp932ToUtf8Lossy(list->Strings(0)));
    EXPECT_EQ(rows[1][0], Cp932ToUtf8Lossy(list->Strings(1)));
    EXPECT_EQ(rows[0][1], "0");
    EXPECT_EQ(rows[0][2], areaStr);
    EXPECT_EQ(rows[0][3], "-1");
    EXPECT_EQ(channelRows(), 2);
    EXPECT_TRUE(regions->Checked(region));
    const auto regionTicks = ticks(regions);
    EXPECT_EQ(std::count(regionTicks.begin(), regionTicks.end(), true), 1);

    // Unticking one leaves the region ticked; unticking the last clears it.
    clickBox(list, 0);
    EXPECT_EQ(storedChannels().size(), 1u);
    EXPECT_EQ(channelRows(), 1);
    EXPECT_TRUE(regions->Checked(region));
    clickBox(list, 1);
    EXPECT_TRUE(storedChannels().empty());
    EXPECT_EQ(channelRows(), 0);
    EXPECT_FALSE(regions->Checked(region));
}

TEST_F(Terrestrial, ARegionsOwnBoxLeavesItsTickAsItWas)
{
    openWithRegions();
    selectRegion(0);
    clickBox(stations()->ChkLbox, 0);
    TCheckListBox* regions = area()->ChkLbox;
    ASSERT_TRUE(regions->Checked(0));
    const auto before = ticks(regions);
    const auto storedBefore = sql("SELECT * FROM TVChannel");
    // The ticked region (selected), then an unticked one (selected by the click).
    for (int i : {0, 3}) {
        clickBox(regions, i);
        EXPECT_EQ(ticks(regions), before) << "region " << i;
        EXPECT_EQ(regions->ItemIndex(), i);
    }
    EXPECT_EQ(sql("SELECT * FROM TVChannel"), storedBefore);
    // Clicking region 3 chose it: its stations are being read.
    PUMP_UNTIL(isShown(stations()->TSList));
    EXPECT_EQ(stations()->Source()->Region(), dumpedAreas().at(3).areaStr);
}

TEST_F(Terrestrial, ClickingTheSelectedRegionAgainReloadsItsStations)
{
    openWithRegions();
    selectRegion(2);
    const std::string areaStr = dumpedAreas().at(2).areaStr;
    const auto asked = [&] {
        const std::string heads = site->heads();
        int n = 0;
        for (size_t at = heads.find(areaStr); at != std::string::npos; at = heads.find(areaStr, at + 1))
            ++n;
        return n;
    };
    const int before = asked();
    ASSERT_GT(before, 0);
    clickText(area()->ChkLbox, 2);
    EXPECT_TRUE(isShown(stations()->TSRead));
    PUMP_UNTIL(isShown(stations()->TSList));
    EXPECT_EQ(asked(), 2 * before);
    EXPECT_EQ(texts(stations()->ChkLbox), dumpedStationNames(areaStr));
}

TEST_F(Terrestrial, StoredStationsComeUpTickedUnderEveryRegion)
{
    openWithRegions();
    selectRegion(1);
    clickBox(stations()->ChkLbox, 0);
    selectRegion(4);
    selectRegion(1);
    EXPECT_TRUE(stations()->ChkLbox->Checked(0));
    const auto stationTicks = ticks(stations()->ChkLbox);
    EXPECT_EQ(std::count(stationTicks.begin(), stationTicks.end(), true), 1);
}

TEST_F(Terrestrial, FailedDownloadsShowTheErrorPageAndRetrySucceeds)
{
    breakSite();
    openWindow();
    PUMP_UNTIL(isShown(area()->TSError));
    EXPECT_EQ(area()->Panel1->Caption(), Sjis("地域情報を取得できませんでした"));
    EXPECT_EQ(area()->BtnRetry->Caption(), Sjis("再試行"));
    EXPECT_TRUE(area()->BtnRetry->isVisible());
    EXPECT_TRUE(sql("SELECT * FROM TVLocalArea").empty());
    healSite();
    clickButton(area()->BtnRetry);
    EXPECT_TRUE(isShown(area()->TSRead));
    PUMP_UNTIL(isShown(area()->TSList));
    EXPECT_EQ(area()->ChkLbox->Count(), static_cast<int>(dumpedAreas().size()));

    // The stations of a region: four attempts, then the error page; retry asks again.
    breakSite();
    clickText(area()->ChkLbox, 5);
    PUMP_UNTIL(isShown(stations()->TSError));
    EXPECT_EQ(stations()->Panel1->Caption(), Sjis("放送局情報を取得できませんでした"));
    healSite();
    clickButton(stations()->BtnRetry);
    PUMP_UNTIL(isShown(stations()->TSList));
    EXPECT_EQ(texts(stations()->ChkLbox), dumpedStationNames(dumpedAreas().at(5).areaStr));
}

TEST_F(Terrestrial, SecondStartShowsStoredRegionsAndStationsWithoutAsking)
{
    openWithRegions();
    selectRegion(0);
    clickBox(stations()->ChkLbox, 0);
    clickBox(stations()->ChkLbox, 1);
    closeWindow();

    site->reset();
    openWindow();
    // Shown at once, from the database.
    EXPECT_TRUE(isShown(area()->TSList));
    EXPECT_EQ(area()->ChkLbox->Count(), static_cast<int>(dumpedAreas().size()));
    EXPECT_TRUE(area()->ChkLbox->Checked(0));
    EXPECT_EQ(channelRows(), 2);
    // The three satellite lists, and the stations of the region left selected; never the
    // regions.
    PUMP_UNTIL(site->requests() == 4);
    EXPECT_EQ(area()->ChkLbox->ItemIndex(), 0);
    EXPECT_EQ(site->heads().find("/areachange/"), std::string::npos);
}

TEST_F(Terrestrial, RefreshReplacesTheRegionsAndLeavesNoneSelected)
{
    openWithRegions();
    selectRegion(2);
    clickButton(area()->BtnRefresh);
    EXPECT_TRUE(isShown(area()->TSRead));
    PUMP_UNTIL(isShown(area()->TSList));
    EXPECT_EQ(area()->ChkLbox->ItemIndex(), -1);
    // Each area code once, although the retriever now holds every area twice.
    EXPECT_EQ(sql("SELECT * FROM TVLocalArea").size(), dumpedAreas().size());
    EXPECT_EQ(sql("SELECT DISTINCT AreaStr FROM TVLocalArea").size(), dumpedAreas().size());
    // The station frame keeps showing the region chosen before.
    EXPECT_TRUE(isShown(stations()->TSList));
}

TEST_F(Terrestrial, RetryAfterAFailedRefreshShowsTheStoredRegionsWithoutAsking)
{
    openWithRegions();
    selectRegion(3);
    breakSite();
    clickButton(area()->BtnRefresh);
    PUMP_UNTIL(isShown(area()->TSError));
    healSite();
    const int requests = site->requests();
    clickButton(area()->BtnRetry);
    EXPECT_TRUE(isShown(area()->TSList));
    EXPECT_EQ(area()->ChkLbox->Count(), static_cast<int>(dumpedAreas().size()));
    // The station frame is reset: reading page, nothing asked for.
    EXPECT_TRUE(isShown(stations()->TSRead));
    testsupport::pumpFor(std::chrono::milliseconds(300));
    EXPECT_EQ(site->requests(), requests);
    EXPECT_TRUE(isShown(stations()->TSRead));
}

}  // namespace
