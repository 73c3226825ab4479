// The check list box: the order of selection and toggle that the screens'
// handlers rely on, by mouse and by keyboard.

#include "WidgetTestSupport.h"
#include "platform/core/Exceptions.h"
#include "platform/widgets/CheckLst.h"

#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

enum class Act { Box, Text, Space, Down, TabIn, Filter };
struct Step {
    Act act;
    int item = 0;  // Filter: shows only the items whose text contains this item's text
};

struct Case {
    const char* name;
    int selectedBefore;  // -1: none
    std::vector<Step> steps;
    std::string log;  // c: OnClick, k: OnClickCheck (with the selected item and its tick)
    int selectedAfter;
    std::vector<bool> ticks;
};

// Keeps the registered test names short and stable (no object bytes).
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

class CheckListBoxTest : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override
    {
        widgettest::ensureApplication();
        box = new TCheckListBox(nullptr);
        box->SetBounds(0, 0, 200, 150);
        for (const char* t : {"one", "two", "three", "tw"})
            box->AddObject(t, nullptr);
        box->OnClick = [this](TObject*) { log += "c" + std::to_string(box->ItemIndex()); };
        box->OnClickCheck = [this](TObject*) {
            const int i = box->ItemIndex();
            log += "k" + std::to_string(i) + (i >= 0 && box->Checked(i) ? "+" : "-");
        };
        box->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
    }
    void TearDown() override { delete box; }

    void run(const Step& s)
    {
        QWidget* viewport = box->ListWidget()->viewport();
        const QPoint origin = viewport->mapTo(box, QPoint(0, 0));
        switch (s.act) {
        case Act::Box:
            QTest::mouseClick(viewport, Qt::LeftButton, {}, box->CheckRect(s.item).center() - origin);
            break;
        case Act::Text:
            QTest::mouseClick(viewport, Qt::LeftButton, {},
                              QPoint(box->ItemRect(s.item).right() - 10, box->ItemRect(s.item).center().y()) - origin);
            break;
        case Act::Space:
            QTest::keyClick(box->ListWidget(), Qt::Key_Space);
            break;
        case Act::Down:
            QTest::keyClick(box->ListWidget(), Qt::Key_Down);
            break;
        case Act::TabIn:
            // As the focus arrives by Tab: Qt makes the first row current, unselected.
            box->activateWindow();
            box->ListWidget()->clearFocus();
            box->ListWidget()->setFocus(Qt::TabFocusReason);
            ASSERT_TRUE(box->ListWidget()->hasFocus());
            break;
        case Act::Filter:
            box->SetFilterText(box->Text(s.item));
            break;
        }
    }

    TCheckListBox* box = nullptr;
    std::string log;
};

TEST_P(CheckListBoxTest, EventsComeInOrder)
{
    const Case& c = GetParam();
    box->SetItemIndex(c.selectedBefore);
    for (const Step& s : c.steps)
        run(s);
    EXPECT_EQ(log, c.log);
    EXPECT_EQ(box->ItemIndex(), c.selectedAfter);
    for (int i = 0; i < box->Count(); ++i)
        EXPECT_EQ(box->Checked(i), c.ticks[static_cast<size_t>(i)]) << "item " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CheckListBoxTest,
    ::testing::Values(
        Case{"BoxOfAnotherItemSelectsThenToggles", -1, {{Act::Box, 1}}, "c1k1+", 1, {false, true, false, false}},
        Case{"BoxOfSelectedItemOnlyToggles", 1, {{Act::Box, 1}, {Act::Box, 1}}, "k1+k1-", 1, {false, false, false, false}},
        // A click on the selected item's text announces it again (the region list reloads).
        Case{"TextSelectsWithoutToggling", 0, {{Act::Text, 2}, {Act::Text, 2}}, "c2c2", 2, {false, false, false, false}},
        Case{"SpaceTogglesTheSelectedItem", 2, {{Act::Space}}, "k2+", 2, {false, false, true, false}},
        Case{"SpaceWithoutSelectionDoesNothing", -1, {{Act::Space}}, "", -1, {false, false, false, false}},
        Case{"ArrowSelectsThenSpaceToggles", 0, {{Act::Down}, {Act::Space}}, "c1k1+", 1, {false, true, false, false}},
        // Focus by Tab leaves the first row current but unselected: a toggle selects it first.
        Case{"TabThenSpaceSelectsThenToggles", -1, {{Act::TabIn}, {Act::Space}}, "c0k0+", 0, {true, false, false, false}},
        Case{"TabThenBoxSelectsThenToggles", -1, {{Act::TabIn}, {Act::Box, 0}}, "c0k0+", 0, {true, false, false, false}},
        Case{"TabThenTextSelects", -1, {{Act::TabIn}, {Act::Text, 0}}, "c0", 0, {false, false, false, false}},
        Case{"TabThenSpaceTwiceTogglesBack", -1, {{Act::TabIn}, {Act::Space}, {Act::Space}}, "c0k0+k0-", 0,
             {false, false, false, false}},
        // Under a filter every index still names the same item.
        Case{"FilteredBoxTogglesItsOwnItem", -1, {{Act::Filter, 3}, {Act::Box, 3}}, "c3k3+", 3, {false, false, false, true}},
        Case{"FilteredTabThenSpaceTogglesTheFirstShown", -1, {{Act::Filter, 3}, {Act::TabIn}, {Act::Space}}, "c1k1+", 1,
             {false, true, false, false}},
        Case{"FilteredArrowSelectsTheNextShown", 1, {{Act::Filter, 3}, {Act::Down}, {Act::Space}}, "c3k3+", 3,
             {false, false, false, true}}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(CheckListBox, ChangesByCodeRaiseNothingAndKeepTextsAndObjects)
{
    widgettest::ensureApplication();
    TCheckListBox box(nullptr);
    int events = 0;
    box.OnClick = [&](TObject*) { ++events; };
    box.OnClickCheck = [&](TObject*) { ++events; };
    TObject marker;
    box.AddObject("\x92\x6E\x8F\xE3\x94\x67", &marker);  // CP932 text
    box.AddObject("x", nullptr);
    box.SetItemIndex(1);
    box.SetChecked(0, true);
    EXPECT_EQ(events, 0);
    EXPECT_EQ(box.Strings(0), "\x92\x6E\x8F\xE3\x94\x67");
    EXPECT_EQ(box.Objects(0), &marker);
    EXPECT_TRUE(box.Checked(0));
    EXPECT_EQ(box.ItemIndex(), 1);
    EXPECT_THROW(box.Checked(2), EListError);
    box.Clear();
    EXPECT_EQ(box.Count(), 0);
    EXPECT_EQ(box.ItemIndex(), -1);
    EXPECT_EQ(events, 0);
}

TEST(CheckListBox, AFilterHidesItemsButKeepsTheirIndexesTicksAndCounts)
{
    widgettest::ensureApplication();
    TCheckListBox box(nullptr);
    int changes = 0;
    QObject::connect(&box, &TCheckListBox::Changed, [&] { ++changes; });
    TObject objects[4];
    box.BeginUpdate();
    for (int i = 0; i < 4; ++i)
        box.AddObject(std::string(1, static_cast<char>('a' + i)) + (i % 2 ? "x" : "y"), &objects[i]);
    box.SetChecked(1, true);
    box.SetChecked(2, true);
    box.EndUpdate();
    EXPECT_EQ(changes, 1);  // one notice for the whole fill
    EXPECT_EQ(box.ShownCount(), 4);
    EXPECT_EQ(box.CheckedShownCount(), 2);

    box.SetFilterText(QStringLiteral("x"));
    EXPECT_EQ(box.ShownItems(), (std::vector<int>{1, 3}));
    EXPECT_EQ(box.ShownCount(), 2);
    EXPECT_EQ(box.CheckedShownCount(), 1);
    EXPECT_FALSE(box.Shown(2));
    EXPECT_TRUE(box.CheckRect(2).isEmpty());
    // Hidden items keep their place, object and tick.
    EXPECT_EQ(box.Count(), 4);
    EXPECT_EQ(box.Objects(2), &objects[2]);
    EXPECT_TRUE(box.Checked(2));
    box.SetChecked(3, true);
    EXPECT_EQ(box.CheckedShownCount(), 2);
    box.SetChecked(0, true);  // hidden: the shown count stays
    EXPECT_EQ(box.CheckedShownCount(), 2);
    // Items added under the filter are filtered too.
    box.AddObject("ex", &objects[0]);
    EXPECT_EQ(box.ShownItems(), (std::vector<int>{1, 3, 4}));
    // A longer text narrows what is shown; the fold applies to both sides.
    box.SetFilterText(QStringLiteral("dx"));
    EXPECT_EQ(box.ShownItems(), (std::vector<int>{3}));
    box.SetFilterFold([](const QString& text) { return text.toUpper(); });
    EXPECT_EQ(box.ShownItems(), (std::vector<int>{3}));
    box.SetFilterText(QStringLiteral("X"));
    EXPECT_EQ(box.ShownItems(), (std::vector<int>{1, 3, 4}));
    box.SetFilterText({});
    EXPECT_EQ(box.ShownCount(), 5);
    EXPECT_EQ(box.CheckedShownCount(), 4);
    EXPECT_EQ(box.Text(4), QStringLiteral("ex"));
}

}  // namespace
