// The running window read over the accessibility bus as a screen reader reads it: filter
// boxes and lists named by their captions, ticked items checked, every label with its text,
// and the stored stations as a table whose rows are the stored rows; each 削除 button of a
// station the site no longer lists names that station.

#include "app/FormLindoraUnit.h"
#include "app/FrameConfigAreaUnit.h"
#include "app/FrameConfigStationsUnit.h"
#include "app/FrameConfigTvUnit.h"
#include "app/CheckListTools.h"
#include "app/KeptListBar.h"
#include "app/KeptStations.h"
#include "app/StationListSource.h"
#include "app/tests/support/AppTest.h"
#include "db/DBTvBroadcast.h"
#include "listview/ListViewV.h"
#include "listview/PanelDBListTvBroadcast.h"
#include "platform/core/CodePage.h"
#include "platform/widgets/CheckLst.h"
#include "platform/widgets/ComCtrls.h"
#include "platform/widgets/StdCtrls.h"
#include "testsupport/AtSpiReader.h"

#include <QApplication>

#include <algorithm>
#include <string>
#include <vector>

using namespace apptest;
using testsupport::AccessibleNode;

namespace {

class Reader : public AppTest {
protected:
    static bool contains(const std::string& Text, const std::string& Part) { return Text.find(Part) != std::string::npos; }
};

TEST_F(Reader, NamesStatesLabelsAndTheStoredStationsTable)
{
    openWithLists();
    {
        // Before a region is chosen the station box says what to do; the tab list names the
        // tab shown (Qt 6.4 marks no tab "selected" over AT-SPI: the list's name follows it).
        const AccessibleNode start = testsupport::readOwnAccessibility();
        EXPECT_NE(start.find("label", "地域を選ぶと放送局が表示されます"), nullptr) << describe(start);
        const AccessibleNode* tabs = start.find([](const AccessibleNode& n) {
            return n.role == "page tab list" && n.has("showing") && !n.children.empty();
        });
        ASSERT_NE(tabs, nullptr);
        EXPECT_EQ(tabs->name, "地上波放送");
        std::vector<std::string> captions;
        for (const AccessibleNode& tab : tabs->children)
            if (tab.role == "page tab")
                captions.push_back(tab.name);
        EXPECT_EQ(captions, (std::vector<std::string>{"地上波放送", "BSデジタル", "CS", "E2byスカパー"}));
    }
    clickText(area()->ChkLbox, 1);
    PUMP_UNTIL(isShown(stations()->TSList));
    clickBox(stations()->ChkLbox, 0);
    clickBox(stations()->ChkLbox, 2);
    clickBox(frame()->FrameBS->ChkLbox, 1);
    ASSERT_EQ(channelRows(), 3);
    QApplication::processEvents();

    const AccessibleNode app = testsupport::readOwnAccessibility();
    SCOPED_TRACE(describe(app));

    // Each filter box: "絞り込み" and its list's caption; each list: its caption.
    for (const char* caption : {"地域一覧", "放送局一覧"}) {
        const AccessibleNode* filter = app.find([&](const AccessibleNode& n) {
            return n.role == "text" && contains(n.name, "絞り込み") && contains(n.name, caption);
        });
        EXPECT_NE(filter, nullptr) << "no filter box named for " << caption;
        EXPECT_NE(app.find("list", caption), nullptr) << "no list named " << caption;
    }

    // The ticked stations' items carry "checked", the others not.
    const AccessibleNode* list = app.find("list", "放送局一覧");
    ASSERT_NE(list, nullptr);
    std::vector<bool> checked;
    for (const AccessibleNode& item : list->children)
        if (item.role == "list item")
            checked.push_back(item.has("checked"));
    ASSERT_GE(checked.size(), 3u);
    EXPECT_EQ(std::vector<bool>(checked.begin(), checked.begin() + 3), (std::vector<bool>{true, false, true}));

    // Labels say what they show.
    const std::string tickedCount = Cp932ToUtf8Lossy(stations()->Tools->LabelCount->Caption());
    const std::string storedCount = Cp932ToUtf8Lossy(frame()->PanelChannels->PanelCounts->Caption());
    for (const std::string& text : {tickedCount, storedCount})
        EXPECT_NE(app.find([&](const AccessibleNode& n) { return n.role == "label" && n.name == text; }), nullptr)
            << "no label " << text;

    // The stored stations: a table with named headers, one row per stored station.
    const AccessibleNode* table = app.find([](const AccessibleNode& n) { return n.role == "table"; });
    ASSERT_TRUE(table && table->table);
    EXPECT_EQ(table->table->headers, (std::vector<std::string>{"放送種別", "地域", "放送局名", "ジャンル"}));
    EXPECT_EQ(table->table->rows, 3);
    std::vector<std::string> shownNames;
    for (const auto& row : table->table->cells)
        shownNames.push_back(row.at(2));
    std::vector<std::string> storedNames;
    for (const auto& row : sql("SELECT Name FROM TVChannel"))
        storedNames.push_back(row.at(0));
    std::sort(shownNames.begin(), shownNames.end());
    std::sort(storedNames.begin(), storedNames.end());
    EXPECT_EQ(shownNames, storedNames);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col)
            EXPECT_EQ(table->table->cells.at(row).at(col), Cp932ToUtf8Lossy(frame()->PanelChannels->CellText(col, row)));
}

// A stored station the site no longer lists: its 削除 button says which station it removes.
TEST_F(Reader, EachRemoveButtonNamesItsStation)
{
    openWithLists();
    TFrameConfigStations* bs = frame()->FrameBS;
    frame()->PCtrl->SetActivePage(frame()->TSBSDigital);
    clickBox(bs->ChkLbox, 0);
    clickBox(bs->ChkLbox, 2);
    // The site's next list lacks both.
    TDBTvBroadcastItems fresh;
    const TDBTvBroadcastItems* now = bs->Source()->Channels();
    for (int i = 0; i < now->Count(); ++i)
        if (i != 0 && i != 2)
            fresh.Add(now->Items(i));
    bs->Kept()->Downloaded(fresh);
    ASSERT_EQ(bs->Kept()->Bar()->GoneCount(), 2);
    QApplication::processEvents();

    const AccessibleNode app = testsupport::readOwnAccessibility();
    SCOPED_TRACE(describe(app));
    for (int i : {0, 2}) {
        const std::string name = "削除: " + Cp932ToUtf8Lossy(now->Items(i)->Name);
        EXPECT_NE(app.find("push button", name), nullptr) << "no button " << name;
        // The row's text is read too.
        const std::string text = Cp932ToUtf8Lossy(bs->Kept()->Bar()->GoneText(i == 0 ? 0 : 1));
        EXPECT_NE(app.find([&](const AccessibleNode& n) { return n.role == "label" && n.shownText() == text; }), nullptr)
            << "no label " << text;
    }
}

}  // namespace
