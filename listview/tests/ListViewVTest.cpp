#include "listview/ListViewV.h"
#include "listview/ListViewVScrollBox.h"
#include "platform/core/Exceptions.h"

#include "ListViewTestSupport.h"

#include <QFontMetrics>
#include <QTest>

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace {

// A shown view of the given outer size; the lowered bevel takes 2 pixels on each side.
class ListViewVTest : public ::testing::Test {
protected:
    void SetUp() override { lvtest::ensureApplication(); }
    void TearDown() override { delete view; }

    void make(int outerWidth, int outerHeight, const std::vector<int>& widths)
    {
        view = new TListViewV(nullptr);
        view->SetBounds(0, 0, outerWidth, outerHeight);
        for (int w : widths) {
            TListViewVColumn* c = view->Columns->Add();
            c->SetCaption("c" + IntToStr(c->Index));
            c->SetWidth(w);
        }
        lvtest::showAndWait(view);
    }
    void addRows(int n)
    {
        for (int i = 0; i < n; ++i)
            view->Items->Add()->Strings()->Add("row" + IntToStr(view->Items->Count() - 1));
    }
    TListViewVScrollBox* box() const { return view->ScrollBox; }
    TListViewVScrollBar* vbar() const { return view->ScrollBox->VScrollBar; }
    TListViewVScrollBar* hbar() const { return view->ScrollBox->HScrollBar; }
    TPanel* cell(int i) const { return view->PanelColumns->Panel(i); }

    TListViewV* view = nullptr;
};

TEST_F(ListViewVTest, VerticalBarFollowsTheRowsThatDoNotFitWhole)
{
    // Viewport 100 pixels below the 20-pixel header, columns narrower than it.
    make(304, 124, {50});
    ASSERT_EQ(view->ListBox->Height(), 100);
    struct Step { int rows; bool visible; int max; };
    const Step steps[] = {{0, false, 0}, {6, false, 0}, {7, true, 1}, {20, true, 14}, {6, false, 0}, {0, false, 0}};
    for (const Step& s : steps) {
        while (view->Items->Count() < s.rows)
            addRows(1);
        while (view->Items->Count() > s.rows)
            view->Items->Delete(view->Items->Count() - 1);
        EXPECT_EQ(vbar()->Visible(), s.visible) << s.rows << " rows";
        if (s.visible) {
            EXPECT_EQ(vbar()->Max(), s.max) << s.rows << " rows";
        }
        EXPECT_EQ(view->ListBox->Count(), s.rows);
        EXPECT_FALSE(hbar()->Visible());
    }
}

TEST_F(ListViewVTest, HorizontalBarShowsTheColumnsBeyondTheViewport)
{
    make(304, 200, {96, 96, 160, 160});
    EXPECT_EQ(box()->ClipPanel->Width(), 300);
    EXPECT_EQ(view->ListBox->Width(), 512);
    ASSERT_TRUE(hbar()->Visible());
    EXPECT_EQ(hbar()->Max(), 212);
    EXPECT_EQ(hbar()->LargeChange(), 22);
    int scrolled = 0;
    view->OnHScroll = [&](TObject* Sender) {
        EXPECT_EQ(Sender, box());
        ++scrolled;
    };
    hbar()->SetPosition(212);
    EXPECT_EQ(box()->InnerPanel->Left(), -212);
    EXPECT_EQ(scrolled, 1);
    // Header and rows sit on the inner panel, so they moved together.
    EXPECT_EQ(view->PanelColumns->mapTo(box()->ClipPanel, QPoint(0, 0)).x(), -212);
    EXPECT_EQ(view->ListBox->mapTo(box()->ClipPanel, QPoint(0, 0)).x(), -212);

    view->SetWidth(516);  // the viewport now holds all 512 pixels
    EXPECT_EQ(box()->ClipPanel->Width(), 512);
    EXPECT_FALSE(hbar()->Visible());
    EXPECT_EQ(box()->InnerPanel->Left(), 0);
    EXPECT_EQ(box()->ClipPanel->Height(), box()->Height());

    view->SetWidth(404);  // back: the columns follow the bar's position again
    ASSERT_TRUE(hbar()->Visible());
    EXPECT_EQ(hbar()->Max(), 112);
    EXPECT_EQ(box()->InnerPanel->Left(), -hbar()->Position());
}

TEST_F(ListViewVTest, ShowingOneBarCanBringOutTheOther)
{
    make(516, 124, {96, 96, 160, 160});
    ASSERT_FALSE(hbar()->Visible());
    ASSERT_FALSE(vbar()->Visible());
    addRows(7);
    // The vertical bar narrows the viewport below 512 pixels...
    ASSERT_TRUE(vbar()->Visible());
    EXPECT_EQ(box()->ClipPanel->Width(), 512 - vbar()->Width());
    EXPECT_EQ(hbar()->Width(), 512 - vbar()->Width());
    // ...so the horizontal bar appears and takes its height from viewport and rows.
    ASSERT_TRUE(hbar()->Visible());
    EXPECT_EQ(hbar()->Max(), vbar()->Width());
    EXPECT_EQ(box()->ClipPanel->Height(), 120 - hbar()->Height());
    EXPECT_EQ(vbar()->Height(), 120 - hbar()->Height());
    EXPECT_EQ(view->ListBox->Height(), box()->ClipPanel->Height() - 20);
    EXPECT_EQ(vbar()->Left(), 512 - vbar()->Width());
    EXPECT_EQ(hbar()->Top(), 120 - hbar()->Height());
}

TEST_F(ListViewVTest, WheelMovesTheVerticalBarByWheelStep)
{
    struct Case { int rows; int start; int delta; int position; int vscrolls; };
    const Case cases[] = {
        {20, 0, 120, 0, 0},     // away from the user at the top: nothing
        {20, 0, -120, 2, 1},    // towards the user: two rows
        {20, 0, -30, 2, 1},     // any delta is one message
        {7, 0, -120, 1, 1},     // clamped at the maximum
        {20, 5, 240, 3, 1},     // two notches in one message still move WheelStep
        {0, 0, -120, 2, 1},     // hidden and never shown: within 0 .. 100
    };
    for (const Case& c : cases) {
        make(304, 124, {50});
        addRows(c.rows);
        vbar()->SetPosition(c.start);
        int vscrolls = 0;
        view->OnVScroll = [&](TObject* Sender) {
            EXPECT_EQ(Sender, box());
            ++vscrolls;
        };
        lvtest::wheel(view->ListBox, c.delta);
        EXPECT_EQ(vbar()->Position(), c.position) << c.rows << " rows, delta " << c.delta;
        EXPECT_EQ(vscrolls, c.vscrolls) << c.rows << " rows, delta " << c.delta;
        if (c.rows > 0) {
            EXPECT_EQ(view->ListBox->TopIndex(), c.position);
        }
        delete view;
        view = nullptr;
    }
}

TEST_F(ListViewVTest, DraggingAHeaderEdgeSizesTheColumnWithinItsLimits)
{
    struct Case { int minWidth; int maxWidth; int drag; int width; };
    const Case cases[] = {
        {16, 0, -100, 16},  // never below MinWidth
        {16, 0, 200, 250},  // no upper limit
        {16, 120, 200, 120},
        {16, 120, 40, 90},
        {60, 0, -20, 60},
    };
    for (const Case& c : cases) {
        make(600, 124, {50, 70});
        TListViewVColumn* column = view->Columns->Items(0);
        column->MinWidth = c.minWidth;
        column->MaxWidth = c.maxWidth;
        TPanel* first = cell(0);
        const QPoint edge(47, 10);  // within the rightmost four pixels
        QTest::mouseMove(first, QPoint(5, 5));  // Qt drops a move to where the mouse already is
        QTest::mouseMove(first, edge);
        EXPECT_TRUE(view->PanelColumns->InSizeZone);
        EXPECT_EQ(first->Cursor(), crHSplit);
        QTest::mousePress(first, Qt::LeftButton, {}, edge);
        QTest::mouseMove(first, edge + QPoint(c.drag / 2, 0));
        QTest::mouseMove(first, edge + QPoint(c.drag, 0));
        QTest::mouseRelease(first, Qt::LeftButton, {}, edge + QPoint(c.drag, 0));
        EXPECT_EQ(column->Width(), c.width) << "drag " << c.drag;
        EXPECT_FALSE(view->PanelColumns->Sizing);
        // Cells stay side by side from 0; the rows are exactly as wide as the columns.
        EXPECT_EQ(cell(0)->Left(), 0);
        EXPECT_EQ(cell(0)->Width(), c.width);
        EXPECT_EQ(cell(1)->Left(), c.width);
        EXPECT_EQ(view->ListBox->Width(), c.width + 70);
        EXPECT_EQ(box()->InnerPanel->Width(), c.width + 70);
        // The repaint took the drag line off the rows.
        EXPECT_TRUE(view->ListBox->Canvas()->InvertedLines().empty());
        EXPECT_TRUE(box()->ClipPanel->Canvas()->InvertedLines().empty());
        delete view;
        view = nullptr;
    }
}

TEST_F(ListViewVTest, DragLineIsDrawnInvertedAndMovedAlong)
{
    make(600, 124, {50, 70});
    TPanel* second = cell(1);
    const QPoint edge(68, 10);
    QTest::mouseMove(second, edge);
    QTest::mousePress(second, Qt::LeftButton, {}, edge);
    EXPECT_TRUE(view->ListBox->Canvas()->InvertedLines().empty());  // nothing before the first move
    QTest::mouseMove(second, QPoint(80, 10));
    QTest::mouseMove(second, QPoint(90, 10));
    // Only the latest line is left: the earlier one was drawn again, which erased it.
    const auto& lines = view->ListBox->Canvas()->InvertedLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].x1(), 50 + 90);
    EXPECT_EQ(lines[0].y2(), view->ListBox->Height());
    QTest::mouseRelease(second, Qt::LeftButton, {}, QPoint(90, 10));
    EXPECT_EQ(view->Columns->Items(1)->Width(), 70 + 90 - 68);
}

TEST_F(ListViewVTest, PressingAHeaderCellIsAColumnClick)
{
    make(600, 124, {50, 70});
    view->Columns->Items(1)->Fixed = true;
    std::vector<int> clicks;
    view->OnColumnClick = [&](TObject* Sender, int Column) {
        EXPECT_EQ(Sender, view);
        clicks.push_back(Column);
    };
    QTest::mouseMove(cell(0), QPoint(20, 10));
    QTest::mousePress(cell(0), Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_EQ(cell(0)->BevelOuter(), bvLowered);
    QTest::mouseRelease(cell(0), Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_EQ(cell(0)->BevelOuter(), bvRaised);

    // The edge of a fixed column is no sizing zone: a press there is a click too.
    QTest::mouseMove(cell(1), QPoint(68, 10));
    EXPECT_FALSE(view->PanelColumns->InSizeZone);
    EXPECT_EQ(cell(1)->Cursor(), crDefault);
    QTest::mousePress(cell(1), Qt::LeftButton, {}, QPoint(68, 10));
    QTest::mouseMove(cell(1), QPoint(100, 10));
    QTest::mouseRelease(cell(1), Qt::LeftButton, {}, QPoint(100, 10));
    EXPECT_EQ(view->Columns->Items(1)->Width(), 70);
    EXPECT_EQ(clicks, (std::vector<int>{0, 1}));
}

TEST_F(ListViewVTest, RowsAndColumnsKeepTheirNumbering)
{
    make(600, 124, {50, 70, 30});
    addRows(3);
    TListViewVItem* second = view->Items->Items(1);
    view->Items->Delete(0);
    ASSERT_EQ(view->Items->Count(), 2);
    EXPECT_EQ(view->Items->Items(0), second);
    EXPECT_EQ(view->Items->Items(0)->Index, 0);
    EXPECT_EQ(view->Items->Items(1)->Index, 1);
    EXPECT_EQ(view->ListBox->Count(), 2);
    // The row's texts reach its list box row after renumbering.
    second->Strings()->SetStrings(0, "changed");
    EXPECT_EQ(view->ListBox->Items()->Strings(0), "changed\r\n");
    EXPECT_THROW(view->Items->Delete(2), EListError);

    view->Columns->Clear();
    EXPECT_EQ(view->PanelColumns->PanelCount(), 0);
    TListViewVColumn* only = view->Columns->Add();
    only->SetWidth(120);
    ASSERT_EQ(view->PanelColumns->PanelCount(), 1);
    EXPECT_EQ(cell(0)->Left(), 0);
    EXPECT_EQ(cell(0)->Tag(), 0);
    EXPECT_EQ(only->Index, 0);
    EXPECT_EQ(view->ListBox->Width(), 120);
}

// Rows added with their Data get an item only when someone asks for it; made
// and bare rows keep their Data and numbering through deletes.
TEST_F(ListViewVTest, RowsAddedWithDataGetTheirItemOnlyWhenAsked)
{
    make(600, 124, {50});
    std::vector<TObject> records(5);
    TObject other;
    std::vector<TObject*> data;
    for (TObject& r : records)
        data.push_back(&r);
    view->Items->AddData(data);
    TListViewVItem* last = view->Items->Add();
    last->Data = &other;
    view->Repaint();
    QCoreApplication::processEvents();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(view->Items->Made(i), nullptr) << "row " << i << " got an item without being asked";

    TListViewVItem* third = view->Items->Items(2);
    EXPECT_EQ(third->Data, &records[2]);
    EXPECT_EQ(view->Items->Made(2), third);
    EXPECT_EQ(view->Items->Items(2), third);
    third->Data = &other;  // the item's Data is the row's from now on
    view->Items->Delete(0);
    view->Items->Delete(2);  // the bare row of records[3]

    const std::vector<TObject*> expected = {&records[1], &other, &records[4], &other};
    ASSERT_EQ(view->Items->Count(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(view->Items->DataOf(i), expected[static_cast<std::size_t>(i)]) << "row " << i;
    EXPECT_EQ(view->Items->Made(1), third);
    EXPECT_EQ(third->Index, 1);
    EXPECT_EQ(view->Items->Made(2), nullptr);
    EXPECT_EQ(view->Items->Made(3), last);
    EXPECT_EQ(last->Index, 3);
    view->Items->Delete(1);
    EXPECT_EQ(view->Items->Made(2), last);
    EXPECT_EQ(last->Index, 2);
    EXPECT_EQ(view->ListBox->Count(), 3);
    EXPECT_THROW(view->Items->Made(3), EListError);
}

TEST_F(ListViewVTest, ClickingARowKeepsTheBarAtTheListBoxTopRow)
{
    make(304, 124, {50});  // six whole rows and a part of the seventh
    addRows(30);
    int clicks = 0;
    int doubleClicks = 0;
    view->OnItemClick = [&](TObject* Sender) {
        EXPECT_EQ(Sender, view);
        ++clicks;
    };
    view->OnItemDblClick = [&](TObject*) { ++doubleClicks; };
    // The row at y 100 shows only in part: clicking it scrolls it into view.
    QTest::mouseClick(view->ListBox, Qt::LeftButton, {}, QPoint(10, 99));
    EXPECT_EQ(view->ItemIndex(), 6);
    EXPECT_EQ(view->ListBox->TopIndex(), 1);
    EXPECT_EQ(vbar()->Position(), 1);
    EXPECT_EQ(clicks, 1);
    // The keyboard selects too, and the bar follows.
    view->ListBox->setFocus();
    QTest::keyClick(view->ListBox, Qt::Key_End);
    EXPECT_EQ(view->ItemIndex(), 29);
    EXPECT_EQ(vbar()->Position(), 24);
    EXPECT_EQ(clicks, 2);
    QTest::keyClick(view->ListBox, Qt::Key_Return);
    EXPECT_EQ(doubleClicks, 1);
    QTest::mouseDClick(view->ListBox, Qt::LeftButton, {}, QPoint(10, 5));
    EXPECT_EQ(doubleClicks, 2);
    EXPECT_EQ(view->ItemIndex(), 24);
    // Setting the selection scrolls and moves the bar as well.
    view->SetItemIndex(3);
    EXPECT_EQ(view->ListBox->TopIndex(), 3);
    EXPECT_EQ(vbar()->Position(), 3);
}

TEST_F(ListViewVTest, TextRowsRunOnUntilALaterColumnCoversThem)
{
    make(400, 124, {60, 60, 60, 60});
    view->Items->Add()->Strings()->SetText("WWWWWWWWWWWW\nb\n");
    view->Items->Add()->Strings()->SetText("a\n");
    view->SetItemIndex(1);
    const QImage image = lvtest::render(view->ListBox);
    const QColor black(0, 0, 0);
    // Row 0: the long first text shows on in column 1 wherever "b" leaves room;
    // column 3 is empty.
    ASSERT_GT(QFontMetrics(view->ListBox->font()).horizontalAdvance(QStringLiteral("WWWWWWWWWWWW")), 80);
    EXPECT_GT(lvtest::countColour(image, QRect(70, 0, 50, 16), black), 0);
    EXPECT_EQ(lvtest::countColour(image, QRect(200, 0, 40, 16), QColor(255, 255, 255)), 40 * 16);
    // Row 1 is selected: the highlight fills all of it, the text is white.
    const QRect row1(0, 16, 240, 16);
    EXPECT_EQ(lvtest::countColour(image, QRect(60, 16, 180, 16), clHighlight), 180 * 16);
    EXPECT_GT(lvtest::countColour(image, row1, QColor(255, 255, 255)), 0);
    EXPECT_EQ(lvtest::countColour(image, row1, black), 0);
}

TEST_F(ListViewVTest, OwnerDrawGetsEveryCellFromTheLeftEdge)
{
    make(400, 124, {60, 70, 80});
    view->DrawStyle = dsOwnerDraw;
    struct Call { int col; int row; QRect rect; };
    std::vector<Call> calls;
    view->OnDrawCell = [&](TCanvas* Canvas, int ACol, int ARow, const QRect& Rect, TOwnerDrawState) {
        EXPECT_EQ(Canvas, view->ListBox->Canvas());
        calls.push_back({ACol, ARow, Rect});
    };
    view->Items->Add();
    view->Items->Add();
    calls.clear();
    view->ListBox->repaint();
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_EQ(calls[0].rect, QRect(0, 0, 60, 16));
    EXPECT_EQ(calls[4].col, 1);
    EXPECT_EQ(calls[4].row, 1);
    EXPECT_EQ(calls[4].rect, QRect(60, 16, 70, 16));
    EXPECT_EQ(calls[5].rect, QRect(130, 16, 80, 16));
}

TEST_F(ListViewVTest, CreatingAndDestroyingLeavesNothingBehind)
{
    for (int round = 0; round < 30; ++round) {
        auto* host = new TPanel(nullptr);
        auto* v = new TListViewV(host);
        v->SetParent(host);
        v->SetAlign(alClient);
        host->SetBounds(0, 0, 300, 200);
        for (int c = 0; c < 4; ++c)
            v->Columns->Add()->SetWidth(100);
        for (int r = 0; r < 40; ++r)
            v->Items->Add()->Strings()->Add("x");
        v->SetItemIndex(round % 40);
        if (round % 3 == 0)
            delete v;  // the view first, then its owner
        delete host;
    }
}

}  // namespace
