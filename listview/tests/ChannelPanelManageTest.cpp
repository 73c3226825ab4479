// Managing the stored list from the channel panel: the counts per kind below the rows, the
// Delete key and the context menu, the double click, a new station scrolled into view and
// the tooltip of a cut cell. A real data module on a database file in a private folder.

#include "listview/PanelDBListTvBroadcast.h"

#include "db/DBTvBroadcast.h"
#include "db/DMUnit.h"
#include "listview/ListViewV.h"
#include "listview/ListViewVScrollBox.h"
#include "platform/core/CodePage.h"
#include "platform/widgets/AnsiQString.h"
#include "platform/widgets/Panel.h"
#include "testsupport/TestSupport.h"

#include "ListViewTestSupport.h"
#include "PanelFixture.h"

#include <QAction>
#include <QApplication>
#include <QHelpEvent>
#include <QMenu>
#include <QTest>
#include <QToolTip>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

AnsiString sjis(const char* utf8)
{
    return Utf8ToCp932Lossy(utf8);
}

class ChannelPanel : public lvtest::PanelFixture {
protected:
    TDBTvBroadcastItems* channels() const { return DM->TvBroadcastItems(); }

    TDBTvBroadcastItem* store(int channelNo, const AnsiString& name, int mode = 0)
    {
        TDBTvBroadcastItem record;
        record.ChannelNo = channelNo;
        record.ChannelEx = -1;
        record.Name = name;
        record.ModeInt = mode;
        return channels()->Add(&record);
    }
    void makePanel(int width = 560, int height = 300)
    {
        panel = new TPanelDBListTvBroadcast(nullptr);
        panel->SetBounds(0, 0, width, height);
        // What the window does with the panel's wishes.
        panel->OnDeleteStation = [this](TObject*, TDBTvBroadcastItem* Station) {
            deleted.push_back(Station->Name);
            channels()->Remove(Station);
        };
        panel->OnShowStation = [this](TObject*, TDBTvBroadcastItem* Station) { shown.push_back(Station->Name); };
        lvtest::showAndWait(panel);
        panel->Start();
    }
    TListViewV* view() const { return panel->ListView; }
    TListViewVListBox* box() const { return view()->ListBox; }
    int rows() const { return view()->Items->Count(); }
    std::string counts() const { return Cp932ToUtf8Lossy(panel->PanelCounts->Caption()); }
    QPoint rowCentre(int row, int x = 250) const { return QPoint(x, box()->ItemRect(row).center().y()); }

    std::vector<AnsiString> deleted;
    std::vector<AnsiString> shown;
};

TEST_F(ChannelPanel, CountsPerKindFollowEveryChangeOfTheStoredList)
{
    store(1, "T1", 0);
    makePanel();
    // Rows read at start are counted too.
    EXPECT_EQ(counts(), "登録済み: 地上波 1, BS 0, CS 0, E2 0");

    struct Step {
        const char* what;
        std::function<void()> act;
        const char* counts;
    };
    const std::vector<Step> steps = {
        {"a terrestrial station", [&] { store(2, "T2", 0); }, "地上波 2, BS 0, CS 0, E2 0"},
        {"BS", [&] { store(3, "B1", 1); }, "地上波 2, BS 1, CS 0, E2 0"},
        {"CS", [&] { store(4, "C1", 2); }, "地上波 2, BS 1, CS 1, E2 0"},
        {"E2 twice", [&] { store(5, "E1", 3); store(6, "E2", 3); }, "地上波 2, BS 1, CS 1, E2 2"},
        {"a kind of no tab", [&] { store(7, "X", 7); }, "地上波 2, BS 1, CS 1, E2 2"},
        {"the same station again", [&] { store(3, "B1", 1); }, "地上波 2, BS 1, CS 1, E2 2"},
        {"a terrestrial one deleted", [&] { channels()->Delete(0); }, "地上波 1, BS 1, CS 1, E2 2"},
        {"an E2 one removed", [&] { channels()->Remove(channels()->Items(4)); }, "地上波 1, BS 1, CS 1, E2 1"},
        {"all deleted", [&] { channels()->DeleteAll(); }, "地上波 0, BS 0, CS 0, E2 0"},
    };
    for (const Step& s : steps) {
        s.act();
        EXPECT_EQ(counts(), std::string("登録済み: ") + s.counts) << "after " << s.what;
        EXPECT_EQ(Cp932ToUtf8Lossy(TPanelDBListTvBroadcast::CountsText()), s.counts) << "after " << s.what;
    }
    // The count line sits below the rows, inside the panel.
    EXPECT_EQ(panel->PanelCounts->Top() + panel->PanelCounts->Height(), panel->Height() - 1);
    EXPECT_LE(view()->Top() + view()->Height(), panel->PanelCounts->Top());
}

TEST_F(ChannelPanel, DeleteKeyAsksToRemoveTheSelectedStation)
{
    for (int i = 0; i < 4; ++i)
        store(i, "S" + IntToStr(i), i % 2);
    makePanel();
    box()->setFocus();
    QTest::keyClick(box(), Qt::Key_Down);
    QTest::keyClick(box(), Qt::Key_Down);
    ASSERT_EQ(panel->ItemIndex(), 2);
    QTest::keyClick(box(), Qt::Key_Delete);
    EXPECT_EQ(deleted, std::vector<AnsiString>{"S2"});
    EXPECT_EQ(rows(), 3);
    EXPECT_EQ(channels()->Count(), 3);
    // The row that moves into the place is selected, and Delete goes on with it.
    EXPECT_EQ(panel->ItemIndex(), 2);
    QTest::keyClick(box(), Qt::Key_Delete);
    EXPECT_EQ(deleted, (std::vector<AnsiString>{"S2", "S3"}));
    // The last row gone, the selection starts again at the top.
    EXPECT_EQ(panel->ItemIndex(), 0);
    EXPECT_EQ(counts(), "登録済み: 地上波 1, BS 1, CS 0, E2 0");
    // With a modifier Delete is not ours.
    QTest::keyClick(box(), Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(deleted.size(), 2u);

    channels()->DeleteAll();
    deleted.clear();
    QTest::keyClick(box(), Qt::Key_Delete);
    EXPECT_TRUE(deleted.empty());
}

TEST_F(ChannelPanel, ContextMenuDeleteRemovesTheRowUnderTheMouse)
{
    for (int i = 0; i < 4; ++i)
        store(i, "S" + IntToStr(i));
    makePanel();
    ASSERT_EQ(panel->ItemIndex(), 0);
    // A right press through the window, as the window system delivers it: Qt makes the
    // context menu event from it.
    QWindow* window = panel->windowHandle();
    ASSERT_NE(window, nullptr);
    QTest::mouseClick(window, Qt::RightButton, {}, box()->mapTo(panel, rowCentre(3)));
    PUMP_UNTIL(panel->PopupMenu->isVisible());
    EXPECT_EQ(panel->ItemIndex(), 3);
    EXPECT_EQ(panel->ActionDelete->text(), QStringLiteral(u"削除"));
    EXPECT_TRUE(panel->ActionDelete->isEnabled());
    QTest::mouseClick(panel->PopupMenu, Qt::LeftButton, {},
                      panel->PopupMenu->actionGeometry(panel->ActionDelete).center());
    EXPECT_EQ(deleted, std::vector<AnsiString>{"S3"});
    EXPECT_EQ(rows(), 3);
    EXPECT_EQ(channels()->IndexOfKey(channels()->Items(0)), 0);
    PUMP_UNTIL(!panel->PopupMenu->isVisible());

    // Below the rows there is no station to act on: the command is offered disabled
    // when nothing is selected.
    channels()->DeleteAll();
    QTest::mouseClick(window, Qt::RightButton, {}, box()->mapTo(panel, QPoint(20, box()->Height() - 5)));
    PUMP_UNTIL(panel->PopupMenu->isVisible());
    EXPECT_FALSE(panel->ActionDelete->isEnabled());
    panel->PopupMenu->hide();
    EXPECT_EQ(deleted.size(), 1u);
}

TEST_F(ChannelPanel, DoubleClickOrEnterAsksToShowTheStation)
{
    for (int i = 0; i < 3; ++i)
        store(i, "S" + IntToStr(i));
    makePanel();
    QTest::mouseDClick(box(), Qt::LeftButton, {}, rowCentre(1));
    EXPECT_EQ(panel->ItemIndex(), 1);
    EXPECT_EQ(shown, std::vector<AnsiString>{"S1"});
    QTest::keyClick(box(), Qt::Key_Down);
    QTest::keyClick(box(), Qt::Key_Return);
    EXPECT_EQ(shown, (std::vector<AnsiString>{"S1", "S2"}));
    // A double click below the rows shows nothing.
    QTest::mouseDClick(box(), Qt::LeftButton, {}, QPoint(20, box()->Height() - 5));
    EXPECT_EQ(shown.size(), 2u);
    EXPECT_TRUE(deleted.empty());
}

TEST_F(ChannelPanel, ANewStationScrollsIntoViewAndTheSelectionStays)
{
    for (int i = 0; i < 40; ++i)
        store(i, "S" + IntToStr(i));
    makePanel(560, 200);
    ASSERT_EQ(panel->ItemIndex(), 0);
    ASSERT_EQ(box()->TopIndex(), 0);
    const int fit = box()->RowsInView();
    ASSERT_LT(fit, 40);
    store(100, "new");
    EXPECT_EQ(box()->TopIndex(), 41 - fit);
    EXPECT_EQ(view()->ScrollBox->VScrollBar->Position(), box()->TopIndex());
    EXPECT_EQ(panel->ItemIndex(), 0);
    // A station added while its row is in view moves nothing.
    panel->MakeVisible(0);
    EXPECT_EQ(box()->TopIndex(), 0);
    channels()->Delete(40);
    panel->SetItemIndex(0);
    EXPECT_EQ(box()->TopIndex(), 0);
}

TEST_F(ChannelPanel, ACutCellShowsItsWholeTextAsATooltip)
{
    const char* longName = "とても長い放送局名がこの列の幅を超えて続く";
    store(1, sjis(longName), 0);
    store(2, "NHK", 0);
    makePanel();
    const auto rest = [&](QPoint p) -> std::optional<std::string> {
        QHelpEvent event(QEvent::ToolTip, p, box()->mapToGlobal(p));
        QApplication::sendEvent(box(), &event);
        if (!event.isAccepted())
            return std::nullopt;
        return QToolTip::text().toStdString();
    };
    // Column 2 (x 192 to 352) holds the name.
    EXPECT_EQ(rest(rowCentre(0, 250)), std::optional<std::string>(longName));
    EXPECT_EQ(rest(rowCentre(1, 250)), std::nullopt);
    // "地上波" fits its column.
    EXPECT_EQ(rest(rowCentre(0, 20)), std::nullopt);
    QToolTip::hideText();
}

}  // namespace
