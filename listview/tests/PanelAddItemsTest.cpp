// Adding the rows of a whole list in one go must leave the panel exactly as
// adding them one by one does: the same rows, selection, top row and bars.

#include "listview/PanelDBListTvBroadcast.h"

#include "db/DBTvBroadcast.h"
#include "db/DMUnit.h"
#include "listview/ListViewV.h"
#include "listview/ListViewVScrollBox.h"
#include "testsupport/TestSupport.h"

#include "ListViewTestSupport.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace {

// One parameter set. The rows already there and the rows added come from two separate lists, so
// neither count limits the other.
struct Case {
    int rowsBefore;  // rows the panel shows already
    int selected;    // row selected before, -1 for none
    int topRow;      // row scrolled to the top before
    int added;       // records added
    int height;      // panel height in pixels
};

// GoogleTest finds this by argument-dependent lookup and prints the case with it when a test
// fails; without it the report would show raw bytes.
std::ostream& operator<<(std::ostream& Out, const Case& C)
{
    return Out << C.rowsBefore << " rows, row " << C.selected << " selected, top " << C.topRow << ", " << C.added
               << " added, " << C.height << " px";
}

// What a panel shows, as far as rows and selection go.
struct Shown {
    // Compared by address, so two panels can only match when they are filled from the same record
    // lists.
    std::vector<TObject*> data;
    int itemIndex;
    int topIndex;
    bool barVisible;
    int barMax;
    int barPosition;
    int innerHeight;

    // A new field joins the comparison by itself, but must be added to the printing operator by
    // hand, or a mismatch in it won't be visible.
    bool operator==(const Shown&) const = default;
};

std::ostream& operator<<(std::ostream& Out, const Shown& S)
{
    return Out << S.data.size() << " rows, selected " << S.itemIndex << ", top " << S.topIndex << ", bar "
               << (S.barVisible ? "shown" : "hidden") << " max " << S.barMax << " at " << S.barPosition
               << ", inner height " << S.innerHeight;
}

class PanelAddItems : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override
    {
        lvtest::ensureApplication();
        DM = new TDM;
        records.SyncDB = false;
        added.SyncDB = false;
    }
    void TearDown() override
    {
        delete DM;
        DM = nullptr;
    }

    // The rows must exist before one can be scrolled to or selected. The selection is set last, so
    // it overrides whatever adding the rows selected; -1 asks for none. The caller deletes the
    // panel.
    TPanelDBListTvBroadcast* makePanel(const Case& C)
    {
        auto* panel = new TPanelDBListTvBroadcast(nullptr);
        panel->SetBounds(0, 0, 560, C.height);
        lvtest::showAndWait(panel);
        panel->Start();
        for (int i = 0; i < C.rowsBefore; ++i)
            panel->AddItem(records.Items(i));
        panel->ListView->ListBox->SetTopIndex(C.topRow);
        panel->SetItemIndex(C.selected);
        return panel;
    }

    // Reads the panel's state and, on the way, checks that each row knows its own index and that
    // the list box counts as many rows as the item list.
    static Shown shown(TPanelDBListTvBroadcast* Panel)
    {
        TListViewV* view = Panel->ListView;
        Shown s{};
        for (int i = 0; i < view->Items->Count(); ++i) {
            s.data.push_back(view->Items->Items(i)->Data);
            EXPECT_EQ(view->Items->Items(i)->Index, i);
        }
        EXPECT_EQ(view->ListBox->Count(), view->Items->Count());
        s.itemIndex = Panel->ItemIndex();
        s.topIndex = view->ListBox->TopIndex();
        s.barVisible = view->ScrollBox->VScrollBar->Visible();
        s.barMax = view->ScrollBox->VScrollBar->Max();
        s.barPosition = view->ScrollBox->VScrollBar->Position();
        s.innerHeight = view->ScrollBox->InnerPanel->Height();
        return s;
    }

    testsupport::TempDir dir;
    // Declared after dir because its initialiser reads dir, and set before SetUp creates the data
    // module.
    testsupport::EnvValue xdg{"XDG_DATA_HOME", dir.str()};
    // In memory only, apart from the data module's list: the rows there before, and those added.
    TDBTvBroadcastItems records;
    TDBTvBroadcastItems added;
};

TEST_P(PanelAddItems, LeavesWhatAddingOneByOneLeaves)
{
    const Case c = GetParam();
    TDBTvBroadcastItem record;
    // With 5 rows before and 10 added, numbers 0 to 4 go to records and 5 to 14 to added.
    for (int i = 0; i < c.rowsBefore + c.added; ++i) {
        record.ChannelNo = i;
        record.Name = "Station " + IntToStr(i);
        (i < c.rowsBefore ? records : added).Add(&record);
    }

    TPanelDBListTvBroadcast* oneByOne = makePanel(c);
    for (int i = 0; i < added.Count(); ++i)
        oneByOne->AddItem(added.Items(i));
    // The record pointers in the snapshot belong to the fixture's lists, not the panel, so they
    // outlast its deletion.
    const Shown expected = shown(oneByOne);
    delete oneByOne;

    TPanelDBListTvBroadcast* inOneGo = makePanel(c);
    inOneGo->AddItems(added);
    const Shown got = shown(inOneGo);
    delete inOneGo;

    // Two equally wrong panels would compare equal, so the row count is checked on its own first:
    // 40 before and 100 added must give 140.
    ASSERT_EQ(expected.data.size(), static_cast<std::size_t>(c.rowsBefore + c.added));
    EXPECT_EQ(got, expected);
}

// Covers adding nothing, starting empty, a selection at the end of a scrolled list, and a panel of
// 40 pixels, too low for its five rows of 16 pixels.
INSTANTIATE_TEST_SUITE_P(Cases, PanelAddItems,
                         ::testing::Values(Case{0, -1, 0, 0, 300}, Case{0, -1, 0, 3, 300}, Case{0, -1, 0, 200, 300},
                                           Case{5, -1, 0, 10, 300}, Case{5, 2, 0, 10, 300},
                                           Case{40, 39, 25, 100, 300}, Case{40, 10, 5, 1, 300},
                                           Case{3, 0, 0, 2, 40}, Case{100, 99, 90, 0, 300}));

}  // namespace
