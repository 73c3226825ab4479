// The broadcast-kind table is what the window, the requests, the counts line
// and the exported files say per kind: every row is checked where it shows.

#include "app/FrameConfigStationsUnit.h"
#include "app/FrameConfigTvUnit.h"
#include "app/Sjis.h"
#include "app/StationListSource.h"
#include "app/tests/support/AppTest.h"
#include "db/BroadcastKind.h"
#include "db/DBTvBroadcast.h"
#include "db/DMUnit.h"
#include "exchange/StationTable.h"
#include "listview/PanelDBListTvBroadcast.h"
#include "platform/widgets/ComCtrls.h"

#include <string>
#include <vector>

using namespace apptest;

namespace {

class KindTable : public AppTest {};

TEST_F(KindTable, DrivesTheTabsTheRequestsTheCountsAndTheExportNames)
{
    openWindow();
    PUMP_UNTIL(isShown(frame()->FrameBS->TSList) && isShown(frame()->FrameCS->TSList) &&
               isShown(frame()->FrameE2->TSList));

    std::vector<AnsiString> offeredCaptions;
    for (const TBroadcastKindInfo& k : BroadcastKinds()) {
        SCOPED_TRACE(std::string(k.ExportName));
        EXPECT_EQ(frame()->Page(k.Kind)->Caption(), Sjis(k.TabCaption));
        if (k.Offered)
            offeredCaptions.push_back(Sjis(k.TabCaption));
        EXPECT_EQ(KindOfModeInt(k.ModeInt), k.Kind);
        EXPECT_EQ(KindName(k.ModeInt), k.ExportName);
    }
    EXPECT_EQ(frame()->PCtrl->VisibleTabs(), offeredCaptions);
    EXPECT_EQ(KindName(99), "other");

    // Each satellite list is asked for with its kind's site code and cut with its kind.
    const std::string heads = site->heads();
    for (TFrameConfigStations* f : {frame()->FrameBS, frame()->FrameCS, frame()->FrameE2}) {
        const TBroadcastKindInfo& k = KindInfo(f->Source()->Kind());
        SCOPED_TRACE(std::string(k.ExportName));
        EXPECT_NE(heads.find("tikicd=" + std::string(k.SiteCode) + "&"), std::string::npos);
        EXPECT_EQ(f->Parent(), frame()->Page(k.Kind));
        ASSERT_GT(f->Source()->Channels()->Count(), 0);
        EXPECT_EQ(f->Source()->Channels()->Items(0)->ModeInt, k.ModeInt);
    }

    // One stored station of every kind: the counts line names the offered kinds.
    TDBTvBroadcastItems* stored = DM->TvBroadcastItems();
    AnsiString counts;
    for (const TBroadcastKindInfo& k : BroadcastKinds()) {
        TDBTvBroadcastItem station;
        station.Name = "kind " + std::string(k.ExportName);
        station.ChannelNo = 900 + k.ModeInt;
        station.ModeInt = k.ModeInt;
        stored->Add(&station);
        EXPECT_EQ(station.ModeName(), Sjis(k.ColumnName));
        if (k.Offered)
            counts += (counts.empty() ? "" : ", ") + Sjis(k.ShownName) + " 1";
    }
    EXPECT_EQ(TPanelDBListTvBroadcast::CountsText(), counts);
}

}  // namespace
