// The stored-stations panel as a screen reader reads it over the accessibility bus: a
// table named for what it holds, its four column headers named, one row per stored
// station with the texts the panel draws, and the selected row followed; the count
// line reads as a label with its text. The panel is shown on a real X server.

#include "db/DBTvBroadcast.h"
#include "db/DBTvLocalArea.h"
#include "db/DMUnit.h"
#include "listview/ListViewV.h"
#include "listview/PanelDBListTvBroadcast.h"
#include "ListViewTestSupport.h"
#include "PanelFixture.h"
#include "platform/core/CodePage.h"
#include "testsupport/AtSpiReader.h"
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <string>
#include <vector>

using testsupport::AccessibleNode;

namespace {

class PanelScreen : public lvtest::PanelFixture {
protected:
    void store(int ChannelNo, const char* Name, int Mode, const char* Area, const char* Genre)
    {
        TDBTvBroadcastItem record;
        record.ChannelNo = ChannelNo;
        record.ChannelEx = -1;
        record.Name = Utf8ToCp932Lossy(Name);
        record.ModeInt = Mode;
        record.AreaStr = Area;
        record.GenreName = Utf8ToCp932Lossy(Genre);
        DM->TvBroadcastItems()->Add(&record);
    }

    // What the panel draws in each cell, row by row, in UTF-8.
    std::vector<std::vector<std::string>> drawnCells() const
    {
        std::vector<std::vector<std::string>> out;
        for (int row = 0; row < panel->ListView->Items->Count(); ++row) {
            out.emplace_back();
            for (int col = 0; col < 4; ++col)
                out.back().push_back(Cp932ToUtf8Lossy(panel->CellText(col, row)));
        }
        return out;
    }

    const AccessibleNode* table(const AccessibleNode& App) const
    {
        return App.find([](const AccessibleNode& n) { return n.role == "table"; });
    }

};

TEST_F(PanelScreen, TheStoredStationsReadAsATableOfTheDrawnTexts)
{
    TDBTvLocalAreaItem area;
    area.AreaStr = "0011";
    area.Name = Utf8ToCp932Lossy("東京");
    DM->TvLocalAreaItems()->Add(&area);
    store(1, "ＮＨＫ総合", 0, "0011", "総合");
    store(101, "ＢＳ朝日", 1, "", "BS");
    store(333, "アニメシアターX(AT-X)", 2, "", "アニメ");
    panel = new TPanelDBListTvBroadcast(nullptr);
    panel->SetBounds(0, 0, 560, 300);
    lvtest::showAndWait(panel);
    panel->Start();
    QApplication::processEvents();

    const AccessibleNode app = testsupport::readOwnAccessibility();
    const AccessibleNode* found = table(app);
    ASSERT_NE(found, nullptr) << app;
    EXPECT_EQ(found->name, "登録済みの放送局");
    ASSERT_TRUE(found->table);
    const testsupport::AccessibleTable& t = *found->table;
    EXPECT_EQ(t.rows, 3);
    EXPECT_EQ(t.columns, 4);
    EXPECT_EQ(t.headers, (std::vector<std::string>{"放送種別", "地域", "放送局名", "ジャンル"}));
    EXPECT_EQ(t.cells, drawnCells());
    EXPECT_EQ(t.cells.at(0).at(1), "東京");
    EXPECT_EQ(t.cells.at(2).at(2), "アニメシアターX(AT-X)");
    EXPECT_EQ(t.selectedRows, std::vector<int>{0});

    // The count line is a label that says what it shows.
    const std::string counts = Cp932ToUtf8Lossy(panel->PanelCounts->Caption());
    const AccessibleNode* line = app.find([&](const AccessibleNode& n) { return n.role == "label" && n.name == counts; });
    EXPECT_NE(line, nullptr) << "no label \"" << counts << "\" in\n" << app;

    // The reader follows the selection and the rows as they change.
    panel->SetItemIndex(2);
    store(4, "テレビ東京", 0, "0011", "総合");
    QApplication::processEvents();
    const AccessibleNode after = testsupport::readOwnAccessibility();
    ASSERT_TRUE(table(after) && table(after)->table) << after;
    EXPECT_EQ(table(after)->table->rows, 4);
    EXPECT_EQ(table(after)->table->cells, drawnCells());
    EXPECT_EQ(table(after)->table->selectedRows, std::vector<int>{2});
}

}  // namespace
