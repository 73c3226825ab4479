// Page controls with ordinary tabs and with hidden tabs, and anchored children.

#include "WidgetTestSupport.h"
#include "platform/widgets/Anchors.h"
#include "platform/widgets/ComCtrls.h"
#include "platform/widgets/StdCtrls.h"

#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct Sheets {
    TPageControl* pc;
    std::vector<TTabSheet*> pages;
};

// Sheets come back in caption order, so pages[i] carries the i-th caption. The owner holds the
// control and the sheets; the pointers in the result own nothing and must not be used once the
// control is deleted.
Sheets makeSheets(TComponent* owner, std::initializer_list<const char*> captions)
{
    Sheets s{new TPageControl(owner), {}};
    for (const char* c : captions) {
        auto* page = new TTabSheet(owner);
        page->SetCaption(c);
        page->SetPageControl(s.pc);
        s.pages.push_back(page);
    }
    return s;
}

TEST(PageControl, OrdinaryTabsOfferOnlyVisibleSheetsAndSwitchOnClick)
{
    widgettest::ensureApplication();
    TComponent owner(nullptr);
    Sheets s = makeSheets(&owner, {"A", "B", "C", "D", "E"});
    s.pc->SetBounds(0, 0, 300, 200);
    // Hidden before the control is shown; being the last sheet, it leaves tab numbers 0 to 3 equal
    // to the sheet indexes, which the click on tab 2 below relies on.
    s.pages[4]->SetTabVisible(false);
    int changes = 0;
    s.pc->OnChange = [&](TObject*) { ++changes; };
    s.pc->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(s.pc));

    EXPECT_EQ(s.pc->VisibleTabs(), (std::vector<AnsiString>{"A", "B", "C", "D"}));
    EXPECT_EQ(s.pc->ActivePage(), s.pages[0]);
    QTabBar* bar = s.pc->TabBar();
    ASSERT_TRUE(bar->isVisible());
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center());
    EXPECT_EQ(s.pc->ActivePage(), s.pages[2]);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(s.pages[2]->isVisible());
    EXPECT_FALSE(s.pages[0]->isVisible());
    // The sheet below the tabs.
    EXPECT_GE(s.pages[2]->Top(), bar->height());
    // Its sheets go with it, and leave their owner's list.
    delete s.pc;
    // Six components had this owner, the control and five sheets, so 0 means the hidden sheet went
    // as well.
    EXPECT_EQ(owner.ComponentCount(), 0);
}

TEST(PageControl, HiddenTabsLeavePagesToCode)
{
    widgettest::ensureApplication();
    TComponent owner(nullptr);
    Sheets s = makeSheets(&owner, {"TSRead", "TSError", "TSList"});
    s.pc->SetStyle(tsFlatButtons);
    s.pc->SetBounds(0, 0, 229, 339);
    for (TTabSheet* p : s.pages)
        p->SetTabVisible(false);
    s.pc->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(s.pc));

    EXPECT_FALSE(s.pc->TabBar()->isVisible());
    for (int i : {2, 1, 0}) {
        s.pc->SetActivePage(s.pages[static_cast<size_t>(i)]);
        EXPECT_EQ(s.pc->ActivePageIndex(), i);
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(s.pages[static_cast<size_t>(j)]->isVisible(), i == j);
        // Without a tab row the active sheet fills all of the control, 229 x 339.
        EXPECT_EQ(s.pages[static_cast<size_t>(i)]->geometry(), QRect(0, 0, 229, 339));
    }
}

TEST(Anchors, ChildrenKeepTheirEdgesOrTheirCentre)
{
    widgettest::ensureApplication();
    TGroupBox parent(nullptr);
    parent.SetBounds(0, 0, 200, 100);
    struct Row {
        TAnchors anchors;
        QRect design;
        QRect after;  // parent grown by 100 x 50
    };
    // Anchored to both sides, a child stretches: 180 + 100 = 280 wide. Anchored right and bottom,
    // it moves at its old size: 140 + 100 = 240, 70 + 50 = 120. With no anchors it moves by half
    // the growth: 75 + 50 = 125, 40 + 25 = 65.
    const Row rows[] = {
        {akLeftTop, {10, 10, 50, 20}, {10, 10, 50, 20}},
        {akAll, {10, 10, 180, 80}, {10, 10, 280, 130}},
        {akRight | akBottom, {140, 70, 50, 20}, {240, 120, 50, 20}},
        {akLeft | akTop | akBottom, {0, 0, 97, 100}, {0, 0, 97, 150}},
        {0, {75, 40, 50, 20}, {125, 65, 50, 20}},
    };
    std::vector<TButton*> children;
    for (const Row& r : rows) {
        auto* b = new TButton(&parent);
        b->SetParent(&parent);
        b->SetBounds(r.design.x(), r.design.y(), r.design.width(), r.design.height());
        // Anchors are set while the parent still has its design size of 200 x 100, before the
        // growth that they must answer.
        SetAnchors(b, r.anchors);
        children.push_back(b);
    }
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    parent.SetBounds(0, 0, 300, 150);
    for (size_t i = 0; i < children.size(); ++i) {
        EXPECT_EQ(children[i]->geometry(), rows[i].after) << "row " << i;
        // Resizing must not alter the anchors themselves.
        EXPECT_EQ(Anchors(children[i]), rows[i].anchors);
    }
}

}  // namespace
