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

enum class Act { Box, Text, Space, Down };
struct Step {
    Act act;
    int item = 0;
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
        for (const char* t : {"one", "two", "three"})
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
        Case{"BoxOfAnotherItemSelectsThenToggles", -1, {{Act::Box, 1}}, "c1k1+", 1, {false, true, false}},
        Case{"BoxOfSelectedItemOnlyToggles", 1, {{Act::Box, 1}, {Act::Box, 1}}, "k1+k1-", 1, {false, false, false}},
        Case{"TextSelectsWithoutToggling", 0, {{Act::Text, 2}, {Act::Text, 2}}, "c2", 2, {false, false, false}},
        Case{"SpaceTogglesTheSelectedItem", 2, {{Act::Space}}, "k2+", 2, {false, false, true}},
        Case{"SpaceWithoutSelectionDoesNothing", -1, {{Act::Space}}, "", -1, {false, false, false}},
        Case{"ArrowSelectsThenSpaceToggles", 0, {{Act::Down}, {Act::Space}}, "c1k1+", 1, {false, true, false}}),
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

}  // namespace
