// The window as it grows, and the stored list managed from the channel panel, against the
// demo listing site and a real database file: the layout at the default size, lists that
// grow with the window, the size and the split kept between runs, counts per kind, Delete
// and double click in the channel panel, and the tooltip of a cut region name.

#include "app/FormLindoraUnit.h"
#include "app/FrameConfigAreaUnit.h"
#include "app/FrameConfigStationsUnit.h"
#include "app/FrameConfigTvUnit.h"
#include "app/WindowSettings.h"
#include "app/tests/support/AppTest.h"
#include "listview/ListViewV.h"
#include "listview/PanelDBListTvBroadcast.h"
#include "platform/core/CodePage.h"
#include "platform/widgets/CheckLst.h"
#include "platform/widgets/ComCtrls.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/SplitBar.h"
#include "platform/widgets/StdCtrls.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QHelpEvent>
#include <QListView>
#include <QMenu>
#include <QTest>
#include <QToolTip>

#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

using namespace apptest;

namespace {

// Every control of the screen with its place in the window, by name.
using Layout = std::map<std::string, QRect>;

class Window : public AppTest {
protected:
    TFrameConfigArea* area() const { return frame()->FrameArea; }
    TFrameConfigStations* stations() const { return area()->FrameBroadcast(); }
    TPanelDBListTvBroadcast* panel() const { return frame()->PanelChannels; }
    TListViewVListBox* rowsBox() const { return panel()->ListView->ListBox; }

    void openWithLists()
    {
        openWindow();
        PUMP_UNTIL(isShown(area()->TSList) && isShown(frame()->FrameBS->TSList) &&
                   isShown(frame()->FrameCS->TSList) && isShown(frame()->FrameE2->TSList));
    }

    void selectRegion(int Index)
    {
        clickText(area()->ChkLbox, Index);
        PUMP_UNTIL(isShown(stations()->TSList));
    }

    // The place of every named control inside the window, the hidden pages' too.
    Layout layout() const
    {
        Layout out;
        for (QWidget* w : form->findChildren<QWidget*>()) {
            auto* control = dynamic_cast<TControl*>(w);
            if (!control || control->Name().empty())
                continue;
            std::string path;
            for (TControl* c = control; c && c != form; c = c->Parent())
                path = c->Name() + "/" + path;
            out[path] = QRect(w->mapTo(form, QPoint(0, 0)), w->size());
        }
        out["form"] = QRect(QPoint(0, 0), form->size());
        return out;
    }

    // What the channel panel's count line says, in UTF-8.
    std::string counts() const { return Cp932ToUtf8Lossy(panel()->PanelCounts->Caption()); }

    QPoint rowCentre(int Row) const { return QPoint(250, rowsBox()->ItemRect(Row).center().y()); }

    // Drags the split bar by Dy pixels with the mouse.
    void dragSplit(int Dy)
    {
        TSplitBar* bar = frame()->SplitBar;
        const QPoint grab(100, bar->Height() / 2);
        QTest::mousePress(bar, Qt::LeftButton, {}, grab);
        QTest::mouseMove(bar, grab + QPoint(0, Dy));
        // The bar has followed the mouse: it is under the mouse again.
        QTest::mouseRelease(bar, Qt::LeftButton, {}, grab);
    }

    std::string settingsFile() const { return (data.path() / "config" / "Pemvik" / "Pemvik.conf").string(); }
};

TEST_F(Window, TheDefaultSizeIsTheSmallestAndKeepsTheDesignedLayout)
{
    openWithLists();
    EXPECT_EQ(form->size(), QSize(496, 371));
    EXPECT_EQ(form->minimumSize(), QSize(496, 371));
    const struct {
        const char* path;
        QRect rect;
    } designed[] = {
        {"FrameConfigTv/", {0, 0, 496, 371}},
        {"FrameConfigTv/PCtrl/", {0, 0, 496, 177}},
        {"FrameConfigTv/PanelList/", {0, 177, 496, 194}},
    };
    const Layout before = layout();
    for (const auto& d : designed) {
        ASSERT_TRUE(before.count(d.path)) << d.path;
        EXPECT_EQ(before.at(d.path), d.rect) << d.path;
    }
    // The channel panel fills the list panel inside its bevel.
    EXPECT_EQ(QRect(panel()->mapTo(form, QPoint(0, 0)), panel()->size()), QRect(1, 178, 494, 192));

    // Smaller than the default the window does not go.
    form->resize(300, 200);
    QApplication::processEvents();
    EXPECT_EQ(form->size(), QSize(496, 371));
    EXPECT_EQ(layout(), before);
}

TEST_F(Window, GrowingTheWindowGrowsTheListsAndTheDefaultSizeComesBackExactly)
{
    openWithLists();
    selectRegion(0);
    const Layout before = layout();
    const int regionsHeight = area()->ChkLbox->Height();
    const int rowsHeight = rowsBox()->Height();
    const int rowsWidth = panel()->ListView->Width();

    form->resize(760, 561);
    QApplication::processEvents();
    const int extra = 561 - 371;
    // The tabs take half the extra height, the station list the other half.
    EXPECT_EQ(frame()->PCtrl->Height(), 177 + extra / 2);
    EXPECT_EQ(frame()->PanelList->Height(), 194 + (extra - extra / 2));
    EXPECT_EQ(frame()->PCtrl->Width(), 760);
    EXPECT_EQ(panel()->ListView->Width(), rowsWidth + 760 - 496);
    EXPECT_GT(rowsBox()->Height(), rowsHeight);
    EXPECT_GT(area()->ChkLbox->Height(), regionsHeight);
    EXPECT_EQ(frame()->SplitBar->Top(), frame()->PCtrl->Height() - 3);
    EXPECT_EQ(frame()->SplitBar->Width(), 760);

    form->resize(496, 371);
    QApplication::processEvents();
    EXPECT_EQ(layout(), before);
}

TEST_F(Window, TheSplitFollowsTheMouseWithinItsLimits)
{
    openWithLists();
    // At the default size there is no height to share.
    dragSplit(40);
    EXPECT_EQ(frame()->PCtrl->Height(), 177);

    form->resize(600, 471);  // 100 pixels more
    QApplication::processEvents();
    ASSERT_EQ(frame()->PCtrl->Height(), 227);
    dragSplit(30);
    EXPECT_EQ(frame()->PCtrl->Height(), 257);
    EXPECT_EQ(frame()->PanelList->Top(), 257);
    EXPECT_EQ(frame()->PanelList->Height(), 471 - 257);
    EXPECT_DOUBLE_EQ(frame()->Split(), 0.8);
    // Neither part gets smaller than at the default size.
    dragSplit(-500);
    EXPECT_EQ(frame()->PCtrl->Height(), 177);
    dragSplit(500);
    EXPECT_EQ(frame()->PanelList->Height(), 194);
    // The split is a share: the window's next size keeps it.
    form->resize(600, 571);
    QApplication::processEvents();
    EXPECT_EQ(frame()->PanelList->Height(), 194);
}

TEST_F(Window, TheSizeAndTheSplitComeBackAfterARestart)
{
    openWithLists();
    EXPECT_FALSE(std::filesystem::exists(settingsFile()));
    form->resize(700, 551);
    QApplication::processEvents();
    dragSplit(-45);  // the tabs from 267 to 222: a quarter of the 180 extra pixels
    ASSERT_EQ(frame()->PCtrl->Height(), 222);
    const auto tablesBefore = sql("SELECT name, sql FROM sqlite_master ORDER BY name");
    closeWindow();

    // Kept in the config folder, not in the database.
    ASSERT_TRUE(std::filesystem::exists(settingsFile()));
    EXPECT_EQ(sql("SELECT name, sql FROM sqlite_master ORDER BY name"), tablesBefore);
    const TWindowSettings kept = ReadWindowSettings();
    EXPECT_EQ(kept.Size, QSize(700, 551));
    EXPECT_DOUBLE_EQ(kept.Split, 0.25);

    openWithLists();
    EXPECT_EQ(form->size(), QSize(700, 551));
    EXPECT_EQ(frame()->PCtrl->Height(), 222);
    EXPECT_EQ(frame()->PanelList->Height(), 551 - 222);
}

struct BadSettings {
    const char* name;
    const char* text;  // the whole file
    QSize size;        // the window's size after start; invalid: the screen's available size
    int tabs;          // the tabs' height
};

void PrintTo(const BadSettings& c, std::ostream* os)
{
    *os << c.name;
}

class WindowSettingsFile : public Window, public ::testing::WithParamInterface<BadSettings> {};

TEST_P(WindowSettingsFile, OddValuesGiveASizeThatFits)
{
    std::filesystem::create_directories(data.path() / "config" / "Pemvik");
    {
        std::FILE* f = std::fopen(settingsFile().c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs(GetParam().text, f);
        std::fclose(f);
    }
    openWithLists();
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    EXPECT_EQ(form->size(), GetParam().size.isValid() ? GetParam().size : screen);
    EXPECT_EQ(frame()->PCtrl->Height(), GetParam().tabs);
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowSettingsFile, ::testing::Values(
    BadSettings{"Empty", "", {496, 371}, 177},
    BadSettings{"NotIni", "\x01\x02garbage\xff\n", {496, 371}, 177},
    BadSettings{"SmallerThanTheDefault", "[Window]\nSize=@Size(100 100)\nSplit=1\n", {496, 371}, 177},
    BadSettings{"LargerThanTheScreen", "[Window]\nSize=@Size(5000 4000)\nSplit=0\n", QSize(), 177},
    BadSettings{"SplitOutOfRange", "[Window]\nSize=@Size(600 471)\nSplit=7\n", {600, 471}, 227},
    BadSettings{"SplitNotANumber", "[Window]\nSize=@Size(600 471)\nSplit=abc\n", {600, 471}, 227},
    BadSettings{"NegativeSize", "[Window]\nSize=@Size(-600 471)\nSplit=1\n", {496, 371}, 177}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Window, CountsPerKindFollowTicksUnticksAndDeletesFromThePanel)
{
    openWithLists();
    EXPECT_EQ(counts(), "登録済み: 地上波 0, BS 0, CS 0, E2 0");
    selectRegion(1);
    clickBox(stations()->ChkLbox, 0);
    clickBox(stations()->ChkLbox, 1);
    clickBox(frame()->FrameBS->ChkLbox, 2);
    clickBox(frame()->FrameE2->ChkLbox, 0);
    EXPECT_EQ(counts(), "登録済み: 地上波 2, BS 1, CS 0, E2 1");
    clickBox(stations()->ChkLbox, 0);
    EXPECT_EQ(counts(), "登録済み: 地上波 1, BS 1, CS 0, E2 1");
    ASSERT_EQ(channelRows(), 3);
    // The BS station, deleted from the panel.
    panel()->SetItemIndex(1);
    rowsBox()->setFocus();
    QTest::keyClick(rowsBox(), Qt::Key_Delete);
    EXPECT_EQ(counts(), "登録済み: 地上波 1, BS 0, CS 0, E2 1");
}

TEST_F(Window, DeleteInThePanelRemovesTheStationAndClearsItsTick)
{
    openWithLists();
    selectRegion(2);
    TCheckListBox* terrestrial = stations()->ChkLbox;
    TCheckListBox* bs = frame()->FrameBS->ChkLbox;
    clickBox(terrestrial, 1);
    clickBox(bs, 3);
    ASSERT_TRUE(terrestrial->Checked(1));
    ASSERT_TRUE(bs->Checked(3));
    ASSERT_TRUE(area()->ChkLbox->Checked(2));
    ASSERT_EQ(channelRows(), 2);

    // Row 1 is the BS station: Delete removes it from the list, the table and its tab.
    QTest::mouseClick(rowsBox(), Qt::LeftButton, {}, rowCentre(1));
    ASSERT_EQ(panel()->ItemIndex(), 1);
    QTest::keyClick(rowsBox(), Qt::Key_Delete);
    EXPECT_EQ(channelRows(), 1);
    EXPECT_EQ(sql("SELECT Name FROM TVChannel").size(), 1u);
    EXPECT_FALSE(bs->Checked(3));
    EXPECT_TRUE(terrestrial->Checked(1));

    // The terrestrial one by the context menu: its tick and its region's tick clear.
    QTest::mouseClick(form->windowHandle(), Qt::RightButton, {}, rowsBox()->mapTo(form, rowCentre(0)));
    PUMP_UNTIL(panel()->PopupMenu->isVisible());
    QTest::mouseClick(panel()->PopupMenu, Qt::LeftButton, {},
                      panel()->PopupMenu->actionGeometry(panel()->ActionDelete).center());
    EXPECT_EQ(channelRows(), 0);
    EXPECT_TRUE(sql("SELECT Name FROM TVChannel").empty());
    EXPECT_FALSE(terrestrial->Checked(1));
    EXPECT_FALSE(area()->ChkLbox->Checked(2));
}

TEST_F(Window, DoubleClickInThePanelShowsTheStationOnItsTab)
{
    openWithLists();
    selectRegion(2);
    clickBox(stations()->ChkLbox, 1);
    const AnsiString terrestrialName = stations()->ChkLbox->Strings(1);
    frame()->PCtrl->SetActivePage(frame()->TSE2);
    clickBox(frame()->FrameE2->ChkLbox, 4);
    const AnsiString e2Name = frame()->FrameE2->ChkLbox->Strings(4);
    // Elsewhere now: another region, another tab, other selections.
    frame()->PCtrl->SetActivePage(frame()->TSLocal);
    selectRegion(0);
    clickText(frame()->FrameE2->ChkLbox, 0);
    frame()->PCtrl->SetActivePage(frame()->TSCs);

    // Row 0: the terrestrial station. Its tab, its region, its stations, then the item.
    QTest::mouseDClick(rowsBox(), Qt::LeftButton, {}, rowCentre(0));
    EXPECT_EQ(frame()->PCtrl->ActivePage(), frame()->TSLocal);
    EXPECT_EQ(area()->ChkLbox->ItemIndex(), 2);
    PUMP_UNTIL(isShown(stations()->TSList));
    EXPECT_EQ(stations()->ChkLbox->ItemIndex(), 1);
    EXPECT_EQ(stations()->ChkLbox->Strings(1), terrestrialName);
    EXPECT_TRUE(stations()->ChkLbox->Checked(1));

    // Row 1: the E2 station, on a list that is there already.
    QTest::mouseDClick(rowsBox(), Qt::LeftButton, {}, rowCentre(1));
    EXPECT_EQ(frame()->PCtrl->ActivePage(), frame()->TSE2);
    EXPECT_EQ(frame()->FrameE2->ChkLbox->ItemIndex(), 4);
    EXPECT_EQ(frame()->FrameE2->ChkLbox->Strings(4), e2Name);
    // Nothing was stored or deleted on the way.
    EXPECT_EQ(sql("SELECT Name FROM TVChannel").size(), 2u);
}

TEST_F(Window, ACutRegionNameShowsWholeAsATooltip)
{
    openWithLists();
    TCheckListBox* regions = area()->ChkLbox;
    const auto areas = dumpedAreas();
    size_t longest = 0;
    size_t shortest = 0;
    for (size_t i = 0; i < areas.size(); ++i) {
        if (areas[i].name.size() > areas[longest].name.size())
            longest = i;
        if (areas[i].name.size() < areas[shortest].name.size())
            shortest = i;
    }
    QWidget* viewport = regions->ListWidget()->viewport();
    const auto rest = [&](size_t index) -> std::optional<std::string> {
        regions->SetItemIndex(static_cast<int>(index));  // scrolls it into view
        const QPoint at = regions->ItemRect(static_cast<int>(index)).center() - viewport->mapTo(regions, QPoint(0, 0));
        QHelpEvent event(QEvent::ToolTip, at, viewport->mapToGlobal(at));
        QApplication::sendEvent(viewport, &event);
        if (!event.isAccepted())
            return std::nullopt;
        return QToolTip::text().toStdString();
    };
    EXPECT_EQ(rest(longest), Cp932ToUtf8Lossy(areas[longest].name));
    EXPECT_EQ(rest(shortest), std::nullopt) << Cp932ToUtf8Lossy(areas[shortest].name);
    QToolTip::hideText();
}

}  // namespace
