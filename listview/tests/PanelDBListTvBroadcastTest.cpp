#include "listview/PanelDBListTvBroadcast.h"

#include "db/DBTvBroadcast.h"
#include "db/DBTvLocalArea.h"
#include "db/DMUnit.h"
#include "listview/CellTextFit.h"
#include "listview/ListViewV.h"
#include "listview/ListViewVScrollBox.h"
#include "platform/core/CodePage.h"
#include "platform/core/Exceptions.h"
#include "testsupport/TestSupport.h"

#include "ListViewTestSupport.h"
#include "PanelFixture.h"

#include <QFontInfo>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

AnsiString sjis(const char* utf8)
{
    return Utf8ToCp932Lossy(utf8);
}

// A data module on a real database file in a private data folder, and the panel.
class PanelTest : public lvtest::PanelFixture {
protected:
    TDBTvBroadcastItems* channels() const { return DM->TvBroadcastItems(); }

    TDBTvBroadcastItem* store(int channelNo, const AnsiString& name, int mode = 0, const AnsiString& area = "",
                              const AnsiString& genre = "")
    {
        TDBTvBroadcastItem record;
        record.ChannelNo = channelNo;
        record.ChannelEx = -1;
        record.Name = name;
        record.ModeInt = mode;
        record.AreaStr = area;
        record.GenreName = genre;
        return channels()->Add(&record);
    }
    void storeArea(const AnsiString& areaStr, const AnsiString& name)
    {
        TDBTvLocalAreaItem area;
        area.AreaStr = areaStr;
        area.Name = name;
        DM->TvLocalAreaItems()->Add(&area);
    }
    void makePanel(int width = 560, int height = 300)
    {
        panel = new TPanelDBListTvBroadcast(nullptr);
        panel->SetBounds(0, 0, width, height);
        lvtest::showAndWait(panel);
    }
    TListViewV* view() const { return panel->ListView; }
    int rows() const { return view()->Items->Count(); }
    TObject* data(int row) const { return view()->Items->Items(row)->Data; }

};

TEST_F(PanelTest, StartShowsTheFourSizableColumnsAndOneRowPerStoredChannel)
{
    makePanel();
    panel->Start();  // nothing stored yet: the header alone
    EXPECT_EQ(view()->Columns->Count(), 4);
    EXPECT_EQ(rows(), 0);
    EXPECT_EQ(panel->ItemIndex(), -1);

    store(1, "A");
    store(2, "B");
    store(3, "C");
    panel->Start();
    panel->Start();
    const char* captions[] = {"放送種別", "地域", "放送局名", "ジャンル"};
    // The last column takes what the others leave of the view's width.
    const int room = view()->ScrollBox->ClipPanel->Width();
    const int widths[] = {96, 96, 160, room - 352};
    ASSERT_GT(room - 352, 160);
    EXPECT_EQ(view()->ListBox->Width(), room);
    ASSERT_EQ(view()->Columns->Count(), 4);
    ASSERT_EQ(view()->PanelColumns->PanelCount(), 4);
    for (int i = 0; i < 4; ++i) {
        const TListViewVColumn* c = view()->Columns->Items(i);
        EXPECT_EQ(c->Caption(), sjis(captions[i]));
        EXPECT_EQ(view()->PanelColumns->Panel(i)->Caption(), sjis(captions[i]));
        EXPECT_EQ(c->Width(), widths[i]);
        EXPECT_FALSE(c->Fixed);
    }
    EXPECT_EQ(view()->PanelColumns->Panel(3)->Left(), 352);
    ASSERT_EQ(rows(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(data(i), channels()->Items(i)) << "row " << i;
    EXPECT_EQ(panel->ItemIndex(), 0);
    // Header and rows ask for a Japanese face at 16 pixels.
    EXPECT_EQ(QFontInfo(view()->ListBox->font()).pixelSize(), 16);
    EXPECT_EQ(view()->PanelColumns->Panel(0)->font(), view()->ListBox->font());
}

TEST_F(PanelTest, RowsAndSelectionFollowTheStoredList)
{
    makePanel();
    panel->Start();
    int next = 100;
    const auto add = [&] {
        store(next, "S" + IntToStr(next));
        ++next;
    };
    struct Step {
        const char* what;
        std::function<void()> act;
        int rows;
        int selected;
    };
    const Step steps[] = {
        {"first add selects row 0", add, 1, 0},
        {"more adds keep row 0", [&] { add(); add(); add(); add(); }, 5, 0},
        {"select row 3", [&] { panel->SetItemIndex(3); }, 5, 3},
        {"an add keeps row 3", add, 6, 3},
        {"deleting below keeps row 3", [&] { channels()->Delete(5); }, 5, 3},
        {"deleting above keeps the index", [&] { channels()->Delete(0); }, 4, 3},
        {"deleting the selected last row falls back to row 0", [&] { channels()->Delete(3); }, 3, 0},
        {"select row 1", [&] { panel->SetItemIndex(1); }, 3, 1},
        {"deleting the selected row selects the next one", [&] { channels()->Delete(1); }, 2, 1},
        {"clear empties the panel", [&] { channels()->DeleteAll(); }, 0, -1},
        {"the next add selects row 0", add, 1, 0},
    };
    for (const Step& s : steps) {
        s.act();
        EXPECT_EQ(rows(), s.rows) << s.what;
        EXPECT_EQ(panel->ItemIndex(), s.selected) << s.what;
        // Every row shows the stored record at its place, never a copy.
        ASSERT_EQ(rows(), channels()->Count()) << s.what;
        for (int i = 0; i < rows(); ++i)
            EXPECT_EQ(data(i), channels()->Items(i)) << s.what << ", row " << i;
    }
}

TEST_F(PanelTest, SameRecordTwiceGivesTwoRowsAndItsDeletionTakesBoth)
{
    makePanel();
    TDBTvBroadcastItem* a = store(1, "A");
    TDBTvBroadcastItem* b = store(2, "B");
    TDBTvBroadcastItem* c = store(3, "C");
    panel->Start();
    panel->DeleteItem(2);
    panel->AddItem(a);
    panel->AddItem(a);
    ASSERT_EQ(rows(), 4);
    EXPECT_EQ(panel->IndexOfData(a), 0);
    // Removing a row by its record takes the first one only.
    panel->RemoveItem(a);
    ASSERT_EQ(rows(), 3);
    EXPECT_EQ(data(0), b);
    EXPECT_EQ(data(1), a);
    // The list frees the record after its delete notice: no row may keep it.
    channels()->Remove(a);
    ASSERT_EQ(rows(), 1);
    EXPECT_EQ(data(0), b);
    view()->ListBox->repaint();

    channels()->Remove(c);  // notice for a record that has no row
    EXPECT_EQ(rows(), 1);
    EXPECT_THROW(panel->DeleteItem(5), EListError);
}

TEST_F(PanelTest, SelectedRowIsWhiteOnBlueAndLongNamesAreCutAtTheirColumn)
{
    storeArea("tokyo", sjis("東京"));
    store(1, sjis("ＮＨＫ総合"), 0, "tokyo", sjis("総合"));
    store(2, sjis("とても長い放送局名がこの列の幅を超えて続く"), 1, "nowhere", "");
    store(3, "X", 7);
    makePanel();
    panel->Start();
    ASSERT_EQ(panel->ItemIndex(), 0);
    const QImage image = lvtest::render(view()->ListBox);
    const QColor blue(0, 0, 255), white(255, 255, 255), black(0, 0, 0);
    const int last = view()->Columns->Items(3)->Width();
    const int lefts[] = {0, 96, 192, 352, 352 + last};
    for (int col = 0; col < 4; ++col) {
        const QRect selected(lefts[col], 0, lefts[col + 1] - lefts[col], 16);
        const QRect plain = selected.translated(0, 32);
        // The whole cell is painted: its corners carry the row colour.
        EXPECT_EQ(image.pixelColor(selected.topLeft()), blue) << "column " << col;
        EXPECT_EQ(image.pixelColor(selected.bottomRight()), blue) << "column " << col;
        EXPECT_EQ(image.pixelColor(plain.topLeft()), white) << "column " << col;
        EXPECT_EQ(lvtest::countColour(image, selected, black), 0) << "column " << col;
        EXPECT_EQ(lvtest::countColour(image, plain, blue), 0) << "column " << col;
        // Every cell of row 0 has a text: white strokes on blue.
        EXPECT_GT(lvtest::countColour(image, selected, white), 0) << "column " << col;
    }
    // Row 2 ("不明", no area, "X", no genre): black text in columns 0 and 2 only.
    EXPECT_GT(lvtest::countColour(image, QRect(0, 32, 96, 16), black), 0);
    EXPECT_EQ(lvtest::countColour(image, QRect(96, 32, 96, 16), white), 96 * 16);
    EXPECT_EQ(lvtest::countColour(image, QRect(352, 32, last, 16), white), last * 16);
    // Row 1: the long name ends in "…" a little before its column's right edge.
    EXPECT_GT(lvtest::countColour(image, QRect(330, 16, 352 - CellPadding - 330, 16), black), 0);
    EXPECT_EQ(lvtest::countColour(image, QRect(352 - CellPadding, 16, CellPadding, 16), white), CellPadding * 16);
    EXPECT_EQ(lvtest::countColour(image, QRect(352, 16, last, 16), white), last * 16);
    // The area with no stored match shows an empty region cell.
    EXPECT_EQ(lvtest::countColour(image, QRect(96, 16, 96, 16), white), 96 * 16);

    // Bytes that are no CP932 text still show as something, without harm.
    TDBTvBroadcastItem odd;
    odd.Name = "\x81\x20" "bad\xff\xfe\x82";
    odd.GenreName = "<i></i>";  // and markup is shown as it is, not obeyed
    panel->AddItem(&odd);
    const QImage withOdd = lvtest::render(view()->ListBox);
    EXPECT_GT(lvtest::countColour(withOdd, QRect(192, 48, 160, 16), black), 0);
    EXPECT_GT(lvtest::countColour(withOdd, QRect(352, 48, last, 16), black), 0);
    panel->RemoveItem(&odd);
}

TEST_F(PanelTest, ManyStoredChannelsScrollWithTheBar)
{
    for (int i = 0; i < 40; ++i)
        store(i, "S" + IntToStr(i));
    makePanel(560, 200);
    panel->Start();
    ASSERT_EQ(rows(), 40);
    TListViewVScrollBar* bar = view()->ScrollBox->VScrollBar;
    ASSERT_TRUE(bar->Visible());
    const int fit = view()->ListBox->Height() / 16;
    EXPECT_EQ(bar->Max(), 40 - fit);
    bar->SetPosition(bar->Max());
    EXPECT_EQ(view()->ListBox->TopIndex(), 40 - fit);
    // A deletion puts the selection back, and with it the selected row in view.
    channels()->Delete(39);
    EXPECT_EQ(bar->Max(), 39 - fit);
    EXPECT_EQ(panel->ItemIndex(), 0);
    EXPECT_EQ(view()->ListBox->TopIndex(), 0);
    EXPECT_EQ(bar->Position(), 0);
    // Selecting the last row scrolls to the end; deleting rows keeps bar and rows in step.
    panel->SetItemIndex(38);
    EXPECT_EQ(bar->Position(), 39 - fit);
    for (int i = 0; i < 5; ++i)
        channels()->Delete(0);
    EXPECT_EQ(bar->Max(), 34 - fit);
    EXPECT_EQ(panel->ItemIndex(), 33);
    EXPECT_EQ(view()->ListBox->TopIndex(), 34 - fit);
    EXPECT_EQ(bar->Position(), 34 - fit);
}

TEST_F(PanelTest, CreatingAndDestroyingPanelsLeavesTheListClean)
{
    for (int i = 0; i < 10; ++i)
        store(i, "S" + IntToStr(i));
    for (int round = 0; round < 40; ++round) {
        auto* p = new TPanelDBListTvBroadcast(nullptr);
        p->SetBounds(0, 0, 400, 200);
        p->Start();
        store(1000 + round, "R" + IntToStr(round));
        EXPECT_EQ(p->ListView->Items->Count(), 11 + round);
        delete p;
        // The receiver left with the panel: further notices reach nobody.
        channels()->Remove(channels()->Items(channels()->Count() - 1));
        store(2000 + round, "T" + IntToStr(round));
    }
    EXPECT_EQ(DM->TvBroadcastItems()->Events()->AddSend()->ReceiverCount(), 0);
}

}  // namespace
