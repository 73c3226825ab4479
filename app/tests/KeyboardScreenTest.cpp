// The window as a keyboard user meets it, shown on a real X server with key presses sent
// through it: Tab visits every control in the order they are seen and comes round, Shift+Tab
// goes back, Ctrl+Tab and Ctrl+PageDown switch tabs, Ctrl+F reaches the filter of the list
// shown, and Tab then Space on the station list stores exactly the focused station.

#include "app/FormLindoraUnit.h"
#include "app/FrameConfigAreaUnit.h"
#include "app/FrameConfigStationsUnit.h"
#include "app/FrameConfigTvUnit.h"
#include "app/CheckListFilter.h"
#include "app/CheckListTools.h"
#include "app/tests/support/AppTest.h"
#include "listview/ListViewV.h"
#include "listview/PanelDBListTvBroadcast.h"
#include "platform/widgets/CheckLst.h"
#include "platform/widgets/ComCtrls.h"
#include "platform/widgets/StdCtrls.h"
#include "testsupport/XKeys.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTabBar>

#include <string>
#include <vector>

using namespace apptest;

namespace {

// A control as the test names it, and the widget that takes its focus.
struct Stop {
    std::string name;
    QWidget* widget;
};

std::string nameOf(const std::vector<Stop>& Stops, const QWidget* W)
{
    for (const Stop& s : Stops)
        if (s.widget == W)
            return s.name;
    return W ? std::string("(") + W->metaObject()->className() + " " + W->objectName().toStdString() + ")"
             : std::string("(nothing)");
}

class Keyboard : public AppTest {
protected:
    void openActive()
    {
        openWithLists();
        form->activateWindow();
        PUMP_UNTIL(QApplication::activeWindow() == form);
    }

    // Presses Keys and waits until the focus moved, or a little while when it does not.
    QWidget* press(const std::string& Keys)
    {
        QWidget* before = QApplication::focusWidget();
        keys.key(Keys);
        testsupport::pumpUntil([&] { return QApplication::focusWidget() != before; }, std::chrono::milliseconds(1500));
        testsupport::pumpFor(std::chrono::milliseconds(20));
        return QApplication::focusWidget();
    }

    // Where Tab (or Shift+Tab) goes from First, all the way round to First again.
    std::vector<std::string> walk(const std::vector<Stop>& Stops, const std::string& Keys)
    {
        std::vector<std::string> seen;
        for (std::size_t i = 0; i < Stops.size(); ++i)
            seen.push_back(nameOf(Stops, press(Keys)));
        return seen;
    }

    std::vector<Stop> terrestrialStops() const
    {
        return {
            {"tab bar", frame()->PCtrl->TabBar()},
            {"region filter", area()->EditFilter->LineEdit()},
            {"region list", area()->ChkLbox->ListWidget()},
            {"refresh", area()->BtnRefresh->Button()},
            {"station filter", stations()->EditFilter->LineEdit()},
            {"station list", stations()->ChkLbox->ListWidget()},
            {"select all", stations()->Tools->BtnAll->Button()},
            {"select none", stations()->Tools->BtnNone->Button()},
            {"stored stations", frame()->PanelChannels->ListView->ListBox},
        };
    }

    testsupport::XKeys keys;
};

std::vector<std::string> names(const std::vector<Stop>& Stops)
{
    std::vector<std::string> out;
    for (const Stop& s : Stops)
        out.push_back(s.name);
    return out;
}

TEST_F(Keyboard, TabVisitsEveryControlInOrderAndComesRoundShiftTabGoesBack)
{
    openActive();
    // A region chosen by keys: the station list and its buttons show.
    area()->ChkLbox->ListWidget()->setFocus();
    press("Down");
    PUMP_UNTIL(isShown(stations()->TSList));

    const std::vector<Stop> stops = terrestrialStops();
    frame()->PCtrl->TabBar()->setFocus();
    PUMP_UNTIL(QApplication::focusWidget() == frame()->PCtrl->TabBar());
    std::vector<std::string> forward = names(stops);
    std::rotate(forward.begin(), forward.begin() + 1, forward.end());
    EXPECT_EQ(walk(stops, "Tab"), forward);

    // Back from the tab bar: the stored stations first, round to the tab bar.
    std::vector<std::string> back = names(stops);
    std::reverse(back.begin(), back.end());
    EXPECT_EQ(walk(stops, "shift+Tab"), back);
}

// Every stop that Tab reaches shows that it has the focus: the control looks different
// with it than after Tab has moved on, in the style the window is drawn with.
TEST_F(Keyboard, TheFocusIsVisibleOnEveryControl)
{
    openActive();
    area()->ChkLbox->ListWidget()->setFocus();
    press("Down");
    PUMP_UNTIL(isShown(stations()->TSList));
    const std::vector<Stop> stops = terrestrialStops();
    // Round to the tab bar by keys, as a keyboard user gets there (with nothing stored
    // yet, no step button stands between the panel and the tab bar).
    frame()->PanelChannels->ListView->ListBox->setFocus();
    PUMP_UNTIL(QApplication::focusWidget() == frame()->PanelChannels->ListView->ListBox);
    ASSERT_EQ(press("Tab"), stops.front().widget);
    for (std::size_t i = 0; i < stops.size(); ++i) {
        SCOPED_TRACE(stops[i].name);
        QWidget* w = stops[i].widget;
        ASSERT_EQ(QApplication::focusWidget(), w) << nameOf(stops, QApplication::focusWidget());
        // A check list draws its ring round the view, on the control that holds it.
        QWidget* drawn = w;
        for (TCheckListBox* box : {area()->ChkLbox, stations()->ChkLbox})
            if (w == box->ListWidget())
                drawn = box;
        const QImage focused = drawn->grab().toImage();
        press("Tab");
        const QImage unfocused = drawn->grab().toImage();
        EXPECT_NE(focused, unfocused) << "no sign of the focus";
    }
}

TEST_F(Keyboard, CtrlTabAndCtrlPageKeysSwitchTabsAndCtrlFFindsTheFilter)
{
    openActive();
    area()->ChkLbox->ListWidget()->setFocus();
    const struct {
        const char* keys;
        TTabSheet* TFrameConfigTv::*page;
    } steps[] = {
        {"ctrl+Tab", &TFrameConfigTv::TSBSDigital},   {"ctrl+Tab", &TFrameConfigTv::TSCs},
        {"ctrl+Page_Down", &TFrameConfigTv::TSE2},    {"ctrl+Tab", &TFrameConfigTv::TSLocal},
        {"ctrl+shift+Tab", &TFrameConfigTv::TSE2},    {"ctrl+Page_Up", &TFrameConfigTv::TSCs},
    };
    for (const auto& step : steps) {
        keys.key(step.keys);
        PUMP_UNTIL(frame()->PCtrl->ActivePage() == frame()->*step.page) << step.keys;
    }
    press("ctrl+f");
    EXPECT_EQ(QApplication::focusWidget(), frame()->FrameCS->EditFilter->LineEdit());
}

TEST_F(Keyboard, TabThenSpaceOnTheStationListStoresExactlyTheFocusedStation)
{
    openActive();
    area()->ChkLbox->ListWidget()->setFocus();
    press("Down");
    PUMP_UNTIL(isShown(stations()->TSList));
    ASSERT_EQ(channelRows(), 0);
    // From the station filter, Tab reaches the list; Space ticks the station in focus.
    stations()->EditFilter->LineEdit()->setFocus();
    PUMP_UNTIL(QApplication::focusWidget() == stations()->EditFilter->LineEdit());
    ASSERT_EQ(press("Tab"), stations()->ChkLbox->ListWidget());
    const QModelIndex current = stations()->ChkLbox->ListWidget()->currentIndex();
    ASSERT_TRUE(current.isValid());
    // The focused row (current, not yet selected) is the station Space stores.
    const int item = stations()->ChkLbox->ShownItems().at(static_cast<std::size_t>(current.row()));
    press("space");
    PUMP_UNTIL(channelRows() == 1);
    testsupport::pumpFor(std::chrono::milliseconds(100));
    EXPECT_EQ(channelRows(), 1);
    for (int i = 0; i < stations()->ChkLbox->Count(); ++i)
        EXPECT_EQ(stations()->ChkLbox->Checked(i), i == item) << "item " << i;
    EXPECT_EQ(sql("SELECT COUNT(*) FROM TVChannel"), (std::vector<std::vector<std::string>>{{"1"}}));
}

}  // namespace
