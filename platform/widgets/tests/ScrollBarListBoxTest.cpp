/*
 * Drives a scroll bar and a list box through code, key, mouse and wheel input and checks position,
 * selection, top row and event counts along the way. Steps within a test build on the state left
 * by the ones before, so their order matters. The list box tests share a fixture that makes a
 * fresh box of twenty rows for each test.
 */
#include "platform/widgets/ListBox.h"
#include "platform/widgets/ScrollBar.h"

#include "WidgetTestSupport.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>

namespace {

class WidgetsTest : public ::testing::Test {
protected:
    void SetUp() override { widgettest::ensureApplication(); }
};

TEST_F(WidgetsTest, ScrollBarKeepsItsPositionInRangeAndReportsRealChangesOnly)
{
    auto* bar = new TScrollBar(nullptr);
    EXPECT_EQ(bar->Max(), 100);
    EXPECT_EQ(bar->Height(), TScrollBar::SystemThickness());
    int changes = 0;
    bar->OnChange = [&](TObject* Sender) {
        EXPECT_EQ(Sender, bar);
        ++changes;
    };
    struct Step { const char* what; std::function<void()> act; int position; int changes; };
    // Position and count carry over from step to step. A limit that moves past the position drags
    // it along and counts as a change: at 50, a maximum of 30 gives 30. A limit that does not
    // touch it changes nothing. The request for -5 is clamped to the minimum, 0.
    const Step steps[] = {
        {"move", [&] { bar->SetPosition(50); }, 50, 1},
        {"same position", [&] { bar->SetPosition(50); }, 50, 1},
        {"maximum below the position", [&] { bar->SetMax(30); }, 30, 2},
        {"maximum above it", [&] { bar->SetMax(200); }, 30, 2},
        {"below the minimum", [&] { bar->SetPosition(-5); }, 0, 3},
        {"minimum above the position", [&] { bar->SetMin(10); }, 10, 4},
        {"the user steps once", [&] { bar->findChild<QScrollBar*>()->triggerAction(QAbstractSlider::SliderSingleStepAdd); }, 11, 5},
        {"the user pages", [&] {
             bar->SetLargeChange(22);
             // A page moves by LargeChange: 11 + 22 = 33.
             bar->findChild<QScrollBar*>()->triggerAction(QAbstractSlider::SliderPageStepAdd);
         }, 33, 6},
    };
    for (const Step& s : steps) {
        s.act();
        EXPECT_EQ(bar->Position(), s.position) << s.what;
        EXPECT_EQ(changes, s.changes) << s.what;
    }
    // Read before the turn, because sbVertical swaps the two sizes.
    const int w = bar->Width(), h = bar->Height();
    bar->SetKind(sbVertical);
    EXPECT_EQ(bar->Width(), h);
    EXPECT_EQ(bar->Height(), w);
    delete bar;
}

class ListBoxTest : public WidgetsTest {
protected:
    void SetUp() override
    {
        // The base makes the QApplication, which must exist before any QWidget is constructed.
        WidgetsTest::SetUp();
        box = new TListBox(nullptr);
        box->SetBorderStyle(bsNone);
        box->SetBounds(0, 0, 100, 100);  // six whole rows and part of a seventh
        for (int i = 0; i < 20; ++i)
            box->Items()->Add("r" + IntToStr(i));
        box->OnClick = [this](TObject*) { ++clicks; };
        box->OnDblClick = [this](TObject*) { ++doubleClicks; };
        box->show();
        (void)QTest::qWaitForWindowExposed(box);
    }
    void TearDown() override { delete box; }

    TListBox* box = nullptr;
    int clicks = 0;
    int doubleClicks = 0;
};

TEST_F(ListBoxTest, SelectionStaysWithItsRowWhileRowsComeAndGo)
{
    box->SetItemIndex(5);
    box->Items()->Insert(0, "new");
    EXPECT_EQ(box->ItemIndex(), 6);
    box->Items()->Delete(10);
    EXPECT_EQ(box->ItemIndex(), 6);
    box->Items()->SetStrings(6, "renamed");
    EXPECT_EQ(box->ItemIndex(), 6);
    box->Items()->Delete(6);
    EXPECT_EQ(box->ItemIndex(), -1);
    box->SetItemIndex(99);
    EXPECT_EQ(box->ItemIndex(), -1);
    box->Items()->Clear();
    EXPECT_EQ(box->TopIndex(), 0);
    EXPECT_EQ(clicks, 0);  // none of that came from the user
}

TEST_F(ListBoxTest, TopRowStaysWithinTheRowsThatFit)
{
    // With 20 rows and 6 whole ones showing, the last possible top row is 20 - 6 = 14; at height
    // 160 ten fit, so it drops to 10.
    box->SetTopIndex(100);
    EXPECT_EQ(box->TopIndex(), 14);
    box->SetHeight(160);
    EXPECT_EQ(box->TopIndex(), 10);
    // Selecting scrolls only as far as needed: row 2 lies above the top and becomes it; row 19
    // lands at the bottom, 19 - 10 + 1 = 10.
    box->SetItemIndex(2);
    EXPECT_EQ(box->TopIndex(), 2);
    box->SetItemIndex(19);
    EXPECT_EQ(box->TopIndex(), 10);
}

TEST_F(ListBoxTest, KeyboardSelectsAndClicksLikeTheMouse)
{
    box->setFocus();
    struct Key { Qt::Key key; int index; int top; int clicks; int doubleClicks; };
    // Each key starts from the row the last one left. Page Down from row 0 goes to the last whole
    // row, 5; End gives top 19 - 6 + 1 = 14. Return counts as a double click, not a click.
    const Key keys[] = {
        {Qt::Key_Down, 0, 0, 1, 0},       // nothing selected: the first row
        {Qt::Key_Up, 0, 0, 1, 0},         // no change, no click
        {Qt::Key_PageDown, 5, 0, 2, 0},
        {Qt::Key_Down, 6, 1, 3, 0},       // scrolls the row into full view
        {Qt::Key_End, 19, 14, 4, 0},
        {Qt::Key_Return, 19, 14, 4, 1},
        {Qt::Key_Home, 0, 0, 5, 1},
    };
    for (const Key& k : keys) {
        QTest::keyClick(box, k.key);
        EXPECT_EQ(box->ItemIndex(), k.index) << k.key;
        EXPECT_EQ(box->TopIndex(), k.top) << k.key;
        EXPECT_EQ(clicks, k.clicks) << k.key;
        EXPECT_EQ(doubleClicks, k.doubleClicks) << k.key;
    }
}

TEST_F(ListBoxTest, MouseSelectsRowsAndIgnoresTheEmptySpaceBelow)
{
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(10, 40));
    EXPECT_EQ(box->ItemIndex(), 2);
    EXPECT_EQ(clicks, 1);
    QTest::mouseDClick(box, Qt::LeftButton, {}, QPoint(10, 20));
    EXPECT_EQ(box->ItemIndex(), 1);
    EXPECT_EQ(doubleClicks, 1);
    // Leaves r0 and r1; the selected row 1 stays, as only rows below it go, and y 80 is now empty
    // space.
    while (box->Count() > 2)
        box->Items()->Delete(2);
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(10, 80));
    QTest::mouseDClick(box, Qt::LeftButton, {}, QPoint(10, 80));
    EXPECT_EQ(box->ItemIndex(), 1);
    EXPECT_EQ(doubleClicks, 1);
}

TEST_F(ListBoxTest, WheelScrollsThreeRowsPerNotch)
{
    const auto wheel = [&](int delta) {
        // Qt counts 120 per wheel notch in the angle delta, negative for scrolling down.
        QWheelEvent e(QPointF(5, 5), QPointF(box->mapToGlobal(QPoint(5, 5))), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(box, &e);
    };
    wheel(-120);
    EXPECT_EQ(box->TopIndex(), 3);
    wheel(-60);
    EXPECT_EQ(box->TopIndex(), 3);  // half a notch waits for the other half
    wheel(-60);
    EXPECT_EQ(box->TopIndex(), 6);
    wheel(240);
    EXPECT_EQ(box->TopIndex(), 0);
}

}  // namespace
