// The window as it grows, and the stored list managed from the channel panel, against the
// demo listing site and a real database file: the layout at the default size, lists that
// grow with the window, the size and the split kept between runs, counts per kind, Delete
// and double click in the channel panel, and the tooltip of a cut region name.

#include "app/FormLindoraUnit.h"
#include "app/FrameConfigAreaUnit.h"
#include "app/FrameConfigStationsUnit.h"
#include "app/FrameConfigTvUnit.h"
#include "app/CheckListFilter.h"
#include "app/CheckListTools.h"
#include "app/KeptListBar.h"
#include "app/KeptStations.h"
#include "app/StationListSource.h"
#include "app/WindowSettings.h"
#include "app/tests/support/AppTest.h"
#include "db/DBTvBroadcast.h"
#include "listview/ListViewV.h"
#include "listview/ListViewVScrollBox.h"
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
#include <QMargins>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolTip>

#include <cmath>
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
    TPanelDBListTvBroadcast* panel() const { return frame()->PanelChannels; }
    TListViewVListBox* rowsBox() const { return panel()->ListView->ListBox; }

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
    EXPECT_EQ(form->minimumSize(), QSize(496, 371));
    form->resize(496, 371);
    QApplication::processEvents();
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
    form->resize(496, 371);
    QApplication::processEvents();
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
    form->resize(496, 371);
    QApplication::processEvents();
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

TEST_F(Window, TheStoredListFillsItsPanelAndTheCountLineIsWholeAtEverySize)
{
    openWithLists();
    selectRegion(1);
    clickBox(stations()->ChkLbox, 0);
    for (const QSize size : {QSize(496, 371), QSize(1000, 720), QSize(700, 500)}) {
        form->resize(size);
        QApplication::processEvents();
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        TListViewV* view = panel()->ListView;
        // The rows reach the right edge of the view's room: no grey beside them.
        EXPECT_EQ(rowsBox()->Width(), view->ScrollBox->ClipPanel->Width());
        EXPECT_FALSE(view->ScrollBox->HScrollBar->Visible());
        // The count line holds one whole line of its font, inside the panel.
        TPanel* line = panel()->PanelCounts;
        EXPECT_GE(line->Height() - 2 * line->BorderWidth(), line->fontMetrics().height());
        EXPECT_LE(line->Top() + line->Height(), panel()->Height());
        EXPECT_GE(line->Width(), line->fontMetrics().horizontalAdvance(QString::fromStdString(counts())));
    }
}

struct StripCase {
    const char* what;
    bool boxed;    // a satellite tab (else the station box beside the regions)
    bool offline;  // the site down, the kept copy shown (else stations gone from the site)
    int gone;      // stored stations the site no longer lists
};

// The strip above a station list (offline notice, 掲載終了 rows) takes its room from the
// list only: the buttons and the count stay whole in sight, the list keeps its width, and
// past a few rows the strip scrolls instead of growing.
TEST_F(Window, TheStripTakesRoomFromTheListNeverFromTheButtonsOrTheCount)
{
    const StripCase cases[] = {
        {"satellite tab, offline", true, true, 0},
        {"satellite tab, three gone", true, false, 3},
        {"satellite tab, five gone", true, false, 5},
        {"region box, three gone", false, false, 3},
    };
    for (const StripCase& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.offline) {
            // A good download kept first; the next start finds the site down.
            openWithLists();
            closeWindow();
            breakSite();
        }
        openWindow();
        PUMP_UNTIL(isShown(area()->TSList) && (c.offline || isShown(frame()->FrameBS->TSList)));
        TFrameConfigStations* list = frame()->FrameBS;
        if (c.boxed) {
            frame()->PCtrl->SetActivePage(frame()->TSBSDigital);
            PUMP_UNTIL(isShown(list->TSList));
        } else {
            selectRegion(0);
            list = stations();
        }
        if (c.gone > 0) {
            // The site's next list lacks the first stations, which are stored.
            ASSERT_GT(list->ChkLbox->Count(), c.gone + 2);
            for (int i = 0; i < c.gone; ++i)
                clickBox(list->ChkLbox, i);
            TDBTvBroadcastItems fresh;
            const TDBTvBroadcastItems* now = list->Source()->Channels();
            for (int i = c.gone; i < now->Count(); ++i)
                fresh.Add(now->Items(i));
            list->Kept()->Downloaded(fresh);
        }
        TKeptListBar* bar = list->Kept()->Bar();
        ASSERT_TRUE(bar->Visible());
        ASSERT_EQ(bar->RowCount(), c.offline ? 1 : c.gone);
        // The smallest size, the first-start size on a 1024x768 screen, and a large one.
        for (const QSize size : {QSize(496, 371), QSize(586, 711), QSize(1000, 720)}) {
            // At the smallest size the region page's lower part lies below the split bar as
            // designed, strip or not: the station box is checked where it shows whole.
            if (!c.boxed && size == QSize(496, 371))
                continue;
            SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
            form->resize(size);
            QApplication::processEvents();
            const auto place = [&](const QWidget* w) { return QRect(w->mapTo(form, QPoint(0, 0)), w->size()); };
            // What the tab control shows of the page: the split bar and the panel start below it.
            const QRect page = place(list->TSList) & place(frame()->PCtrl);
            const QRect listRect = place(list->ChkLbox);
            for (const QWidget* w : {static_cast<const QWidget*>(list->Tools->BtnAll->Button()),
                                     static_cast<const QWidget*>(list->Tools->BtnNone->Button()),
                                     static_cast<const QWidget*>(list->Tools->LabelCount)}) {
                EXPECT_TRUE(page.contains(place(w))) << w->objectName().toStdString() << " not whole in sight";
                EXPECT_FALSE(place(w).intersects(listRect)) << w->objectName().toStdString() << " over the list";
            }
            EXPECT_FALSE(place(bar).intersects(listRect)) << "the strip over the list";
            EXPECT_LE(bar->Height(), TKeptListBar::kMaxRowsShown * TKeptListBar::kRowHeight);
            EXPECT_GT(listRect.height(), 0) << "the list squeezed to nothing";
            // The list as wide as its filter box: the strip takes no width.
            EXPECT_EQ(listRect.width(), list->EditFilter->Width());
        }
        if (c.gone > TKeptListBar::kMaxRowsShown) {
            // The last 削除 button reached by the focus scrolls into sight.
            bar->RemoveButton(c.gone - 1)->Button()->setFocus();
            QApplication::processEvents();
            EXPECT_EQ(bar->TopRow(), c.gone - TKeptListBar::kMaxRowsShown);
            const QRect button(bar->RemoveButton(c.gone - 1)->Button()->mapTo(bar, QPoint(0, 0)),
                               bar->RemoveButton(c.gone - 1)->Button()->size());
            EXPECT_TRUE(bar->rect().contains(button));
        }
        closeWindow();
        exec("DELETE FROM TVChannel;");
        healSite();
    }
}

struct BadSettings {
    const char* name;
    const char* text;  // the whole file
    QSize size;        // the window's size after start; invalid: as large as the screen allows
    int tabs;          // the tabs' height; 0: as at the first start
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
    // The window with its frame lies inside the screen's available area.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QMargins decoration(TForm::FrameWidth, TForm::CaptionHeight, TForm::FrameWidth, TForm::FrameWidth);
    const QRect outer = form->geometry().marginsAdded(decoration);
    EXPECT_TRUE(screen.contains(outer)) << "window at " << outer.x() << "," << outer.y() << " " << outer.width()
                                        << "x" << outer.height();
    if (GetParam().size.isValid()) {
        EXPECT_EQ(form->size(), GetParam().size);
    } else if (GetParam().tabs != 0) {
        EXPECT_EQ(form->size(), screen.marginsRemoved(decoration).size());
    }
    const int tabs = GetParam().tabs != 0 ? GetParam().tabs
                                          : 177 + static_cast<int>(std::lround((form->height() - 371) * frame()->Split()));
    EXPECT_EQ(frame()->PCtrl->Height(), tabs);
}

TEST_F(Window, AFirstStartFitsTheScreenAndShowsWholeRegionNamesAndAboutTwelveRows)
{
    openWithLists();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QMargins decoration(TForm::FrameWidth, TForm::CaptionHeight, TForm::FrameWidth, TForm::FrameWidth);
    EXPECT_TRUE(screen.contains(form->geometry().marginsAdded(decoration)));
    EXPECT_EQ(form->minimumSize(), QSize(496, 371));
    // Every region name whole: none wider than the room its list gives a text.
    TCheckListBox* regions = area()->ChkLbox;
    ASSERT_GT(regions->Count(), 0);
    for (int i = 0; i < regions->Count(); ++i) {
        const QRect item = regions->ItemRect(i);
        const QRect box = regions->CheckRect(i);
        const int room = item.right() - box.right();
        EXPECT_LE(regions->ListWidget()->fontMetrics().horizontalAdvance(regions->Text(i)), room)
            << Cp932ToUtf8Lossy(regions->Strings(i));
    }
    // About twelve rows in the region list where the screen has the room.
    if (screen.height() >= 700) {
        EXPECT_GE(regions->ListWidget()->viewport()->height() / regions->RowHeight(), 11)
            << "window " << form->width() << "x" << form->height() << ", rows of " << regions->RowHeight();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowSettingsFile, ::testing::Values(
    BadSettings{"Empty", "", QSize(), 0},
    BadSettings{"NotIni", "\x01\x02garbage\xff\n", QSize(), 0},
    BadSettings{"SmallerThanTheDefault", "[Window]\nSize=@Size(100 100)\nSplit=1\n", {496, 371}, 177},
    BadSettings{"LargerThanTheScreen", "[Window]\nSize=@Size(5000 4000)\nSplit=0\n", QSize(), 177},
    BadSettings{"SplitOutOfRange", "[Window]\nSize=@Size(600 471)\nSplit=7\n", {600, 471}, 227},
    BadSettings{"SplitNotANumber", "[Window]\nSize=@Size(600 471)\nSplit=abc\n", {600, 471}, 227},
    BadSettings{"NegativeSize", "[Window]\nSize=@Size(-600 471)\nSplit=1\n", QSize(), 0}),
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
    // At the smallest size the longest names are cut.
    form->resize(form->minimumSize());
    QApplication::processEvents();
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
