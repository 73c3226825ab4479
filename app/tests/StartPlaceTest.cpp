// The window opens where the user left it: the tab in front and the region selected come
// back at the next start, with that region's stations shown without a click; a region
// that is gone gives way to the first ticked region, then to none. The stored-stations
// list keeps its order and column widths. All kept in the settings file, never in the
// database.

#include "app/FormLindoraUnit.h"
#include "app/FrameConfigAreaUnit.h"
#include "app/FrameConfigStationsUnit.h"
#include "app/FrameConfigTvUnit.h"
#include "app/WindowSettings.h"
#include "app/tests/support/AppTest.h"
#include "db/DBTvBroadcast.h"
#include "listview/ListViewV.h"
#include "listview/PanelDBListTvBroadcast.h"
#include "platform/core/CodePage.h"
#include "platform/widgets/CheckLst.h"
#include "platform/widgets/ComCtrls.h"

#include <QApplication>
#include <QSettings>
#include <QTest>

#include <algorithm>
#include <string>

using namespace apptest;

namespace {

class StartPlace : public AppTest {
protected:
    int regionIndex(const std::string& name) const
    {
        const auto areas = dumpedAreas();
        for (std::size_t i = 0; i < areas.size(); ++i)
            if (Cp932ToUtf8Lossy(areas[i].name) == name)
                return static_cast<int>(i);
        return -1;
    }

    std::string selectedRegion() const
    {
        const int i = area()->ChkLbox->ItemIndex();
        return i < 0 ? std::string() : Cp932ToUtf8Lossy(area()->ChkLbox->Strings(i));
    }

    // Writes the region code kept in the settings file, as an older run would have.
    void keepRegion(const std::string& code)
    {
        QSettings file(WindowSettingsFile(), QSettings::IniFormat);
        file.setValue(QStringLiteral("Window/Region"), QString::fromStdString(code));
        file.sync();
    }
};

TEST_F(StartPlace, TheRegionComesBackWithItsStationsShown)
{
    openWithRegions();
    const int tokyo = regionIndex("東京");
    ASSERT_GE(tokyo, 0);
    clickText(area()->ChkLbox, tokyo);
    PUMP_UNTIL(isShown(stations()->TSList));
    const auto shown = texts(stations()->ChkLbox);
    const auto tablesBefore = sql("SELECT name, sql FROM sqlite_master ORDER BY name");
    closeWindow();
    EXPECT_EQ(ReadWindowSettings().Region.toStdString(), dumpedAreas()[static_cast<std::size_t>(tokyo)].areaStr);
    EXPECT_EQ(ReadWindowSettings().Tab.toStdString(), "TSLocal");
    EXPECT_EQ(sql("SELECT name, sql FROM sqlite_master ORDER BY name"), tablesBefore);

    // No click: the region is selected and its stations come.
    openWithRegions();
    EXPECT_EQ(frame()->PCtrl->ActivePage(), frame()->TSLocal);
    EXPECT_EQ(selectedRegion(), "東京");
    PUMP_UNTIL(isShown(stations()->TSList));
    EXPECT_TRUE(stations()->isVisible());
    EXPECT_EQ(texts(stations()->ChkLbox), shown);
}

TEST_F(StartPlace, TheTabInFrontComesBack)
{
    openWithRegions();
    frame()->PCtrl->SetActivePage(frame()->TSBSDigital);
    closeWindow();
    EXPECT_EQ(ReadWindowSettings().Tab.toStdString(), "TSBSDigital");
    openWithRegions();
    EXPECT_EQ(frame()->PCtrl->ActivePage(), frame()->TSBSDigital);
}

struct GoneCase {
    const char* what;
    int tickedRegion;  // a region with a stored station, -1 for none
    bool expectRegion;  // whether that region is selected at start
};

TEST_F(StartPlace, ARegionThatIsGoneGivesWayToTheFirstTickedRegionThenToNone)
{
    // Nothing is stored at first; the second case stores a station.
    const GoneCase cases[] = {
        {"no ticked region", -1, false},
        {"a ticked region", 3, true},
    };
    for (const GoneCase& c : cases) {
        SCOPED_TRACE(c.what);
        openWithRegions();
        std::string tickedName;
        if (c.tickedRegion >= 0) {
            clickText(area()->ChkLbox, c.tickedRegion);
            PUMP_UNTIL(isShown(stations()->TSList));
            clickBox(stations()->ChkLbox, 0);
            tickedName = Cp932ToUtf8Lossy(area()->ChkLbox->Strings(c.tickedRegion));
        }
        closeWindow();
        keepRegion("no-such-region");
        openWithRegions();
        if (c.expectRegion) {
            EXPECT_EQ(selectedRegion(), tickedName);
            PUMP_UNTIL(isShown(stations()->TSList));
        } else {
            EXPECT_EQ(area()->ChkLbox->ItemIndex(), -1);
            EXPECT_FALSE(stations()->isVisible());
        }
        closeWindow();
    }
}

TEST_F(StartPlace, TheStationListKeepsItsOrderAndColumnWidths)
{
    openWithRegions();
    clickText(area()->ChkLbox, 0);
    PUMP_UNTIL(isShown(stations()->TSList));
    for (int i = 0; i < 4; ++i)
        clickBox(stations()->ChkLbox, i);
    TPanelDBListTvBroadcast* panel = frame()->PanelChannels;
    panel->SetSort({2, true});
    panel->ListView->Columns->Items(1)->SetWidth(130);
    std::vector<std::string> names;
    for (int i = 0; i < panel->ListView->Items->Count(); ++i)
        names.push_back(Cp932ToUtf8Lossy(static_cast<TDBTvBroadcastItem*>(panel->ListView->Items->Items(i)->Data)->Name));
    closeWindow();

    openWithRegions();
    panel = frame()->PanelChannels;
    EXPECT_EQ(panel->Sort(), (TStationSort{2, true}));
    EXPECT_EQ(panel->ListView->Columns->Items(1)->Width(), 130);
    std::vector<std::string> again;
    for (int i = 0; i < panel->ListView->Items->Count(); ++i)
        again.push_back(Cp932ToUtf8Lossy(static_cast<TDBTvBroadcastItem*>(panel->ListView->Items->Items(i)->Data)->Name));
    EXPECT_EQ(again, names);
}

}  // namespace
