/*
 * Builds a list with columns from a header of panels, one owner-drawn list box and a scroll box
 * around both. A text edit travels from a row's strings through OnChange into the list box row,
 * and drawing reads the strings back or fires OnDrawCell for each column. A new column width goes
 * to the header panel, and LayoutColumns then refits header, list box and scroll area. Rows are
 * kept twice: data_ has an entry for each row, while made_ holds item objects, sorted by Index,
 * only for rows added singly or asked for. Whatever changes the number of rows ends in
 * UpdateVScroll.
 */
#include "listview/ListViewV.h"

#include "listview/ListViewVScrollBox.h"

#include "platform/core/Exceptions.h"

#include <QPainter>

#include <algorithm>
#include <string>

// ---- columns ----------------------------------------------------------------

void TListViewVColumn::SetCaption(const AnsiString& Value)
{
    caption_ = Value;
    View->PanelColumns->Panel(Index)->SetCaption(Value);
}

// The width lives in two places: drawing uses the column's, the header layout its panel's. Both
// are set before LayoutColumns, which computes positions from the panels.
void TListViewVColumn::SetWidth(int Value)
{
    width_ = Value;
    View->PanelColumns->Panel(Index)->SetWidth(Value);
    View->PanelColumns->LayoutColumns();
}

// Clear has to run here: once the base destructor is running, a virtual call no longer reaches
// this class's Notify, and the columns would not be freed.
TListViewVColumns::~TListViewVColumns()
{
    Clear();
}

TListViewVColumn* TListViewVColumns::Add()
{
    auto* column = new TListViewVColumn;
    column->View = View;
    // Taken before the column joins the list, so it equals the column's position. AddPanel gives
    // the new cell the same number as its Tag, and the mouse handlers find the column by it.
    column->Index = Count();
    TList::Add(column);
    TPanel* cell = View->PanelColumns->AddPanel();
    cell->SetWidth(column->Width());
    cell->SetAlignment(column->Alignment);
    View->PanelColumns->LayoutColumns();
    return column;
}

void TListViewVColumns::Clear()
{
    TList::Clear();
    // While the view is destroyed the header goes first, taking its cells along.
    if (View->PanelColumns)
        View->PanelColumns->ClearPanels();
}

// The list owns its columns; removing an entry deletes the object, so pointers from Add or Items
// end with it.
void TListViewVColumns::Notify(void* Ptr, TListNotification Action)
{
    if (Action == TListNotification::lnDeleted)
        delete static_cast<TListViewVColumn*>(Ptr);
}

// ---- rows ---------------------------------------------------------------------

void TListViewVStrings::SetStrings(int Index, const AnsiString& S)
{
    lines_.SetStrings(Index, S);
    changed();
}

int TListViewVStrings::Add(const AnsiString& S)
{
    const int index = lines_.Add(S);
    changed();
    return index;
}

void TListViewVStrings::Insert(int Index, const AnsiString& S)
{
    lines_.Insert(Index, S);
    changed();
}

void TListViewVStrings::Delete(int Index)
{
    lines_.Delete(Index);
    changed();
}

void TListViewVStrings::Clear()
{
    lines_.Clear();
    changed();
}

void TListViewVStrings::SetText(std::string_view S)
{
    lines_.SetText(S);
    changed();
}

// Each edit ends here and makes the item write its whole text to the list box again. Filling a row
// with SetText costs one such write, with Add one for each string.
void TListViewVStrings::changed()
{
    Fire(OnChange, nullptr);
}

// The handler captures this, so an item must stay at its address; made_ therefore holds pointers,
// and growing or shifting that vector leaves the items where they are.
TListViewVItem::TListViewVItem(TListViewV* AView) : View(AView)
{
    strings_.OnChange = [this](TObject*) { StringsChange(); };
}

void TListViewVItem::StringsChange()
{
    // The list box row carries the texts; the view draws them.
    View->ListBox->Items()->SetStrings(Index, strings_.Text());
}

TListViewVItems::~TListViewVItems()
{
    Clear();
}

void TListViewVItems::check(int Index) const
{
    if (Index < 0 || Index >= Count())
        throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
}

// Binary search for the first made item at or after Index, which is also where a missing one
// belongs. With items made for rows 2, 5 and 9, row 5 finds itself, row 6 finds 9 and row 10 gives
// the end, so callers must compare the Index themselves.
TListViewVItems::Owned::const_iterator TListViewVItems::place(int Index) const
{
    return std::lower_bound(made_.begin(), made_.end(), Index,
                            [](const std::unique_ptr<TListViewVItem>& Item, int Row) { return Item->Index < Row; });
}

// Makes the item on first request and inserts it in row order. Code that only wants to look should
// use Made or DataOf, which create nothing.
TListViewVItem* TListViewVItems::Items(int Index)
{
    check(Index);
    const auto at = place(Index);
    if (at != made_.end() && (*at)->Index == Index)
        return at->get();
    auto item = std::make_unique<TListViewVItem>(View);
    item->Index = Index;
    // From here on the item's own Data is the one that counts; later changes to it are not copied
    // back to data_.
    item->Data = data_[static_cast<std::size_t>(Index)];
    return made_.insert(at, std::move(item))->get();
}

// Null means that the row exists but has no item yet; an index out of range still throws.
const TListViewVItem* TListViewVItems::Made(int Index) const
{
    check(Index);
    const auto at = place(Index);
    return at != made_.end() && (*at)->Index == Index ? at->get() : nullptr;
}

TObject* TListViewVItems::DataOf(int Index) const
{
    // The item goes first, since its Data may have been changed after it was made.
    const TListViewVItem* item = Made(Index);
    return item ? item->Data : data_[static_cast<std::size_t>(Index)];
}

TListViewVItem* TListViewVItems::Add()
{
    auto item = std::make_unique<TListViewVItem>(View);
    // The new row has the highest index, so appending to made_ below keeps it sorted.
    item->Index = Count();
    // Room first, so that nothing below can throw once the list box has the row.
    const auto roomForOne = [](auto& Rows) {
        // Doubling keeps repeated adds cheap: the room grows to 8, 16, 32 and so on, where
        // reserving a single place could move the whole vector each time.
        if (Rows.size() == Rows.capacity())
            Rows.reserve(std::max<std::size_t>(8, Rows.size() * 2));
    };
    roomForOne(data_);
    roomForOne(made_);
    View->ListBox->Items()->Add(AnsiString());
    View->UpdateVScroll();
    data_.push_back(nullptr);
    made_.push_back(std::move(item));
    return made_.back().get();
}

// Adds many rows without making their items, and updates the scroll bar once for the whole batch.
void TListViewVItems::AddData(const std::vector<TObject*>& Data)
{
    data_.reserve(data_.size() + Data.size());
    // Rows first, as Add does: a row without its entry yet draws empty.
    View->ListBox->Items()->AddBlank(static_cast<int>(Data.size()));
    data_.insert(data_.end(), Data.begin(), Data.end());
    View->UpdateVScroll();
}

void TListViewVItems::Delete(int Index)
{
    check(Index);
    View->ListBox->Items()->Delete(Index);
    data_.erase(data_.begin() + Index);
    // place returns a const iterator; the distance from the start turns it into one through which
    // the items can be changed.
    auto at = made_.begin() + (place(Index) - made_.cbegin());
    if (at != made_.end() && (*at)->Index == Index)
        at = made_.erase(at);
    // Later rows move up by one. With items for 2, 5 and 9, deleting row 5 leaves 2 and 8, and
    // deleting row 4, which has no item, leaves 2, 4 and 8.
    for (; at != made_.end(); ++at)
        --(*at)->Index;
    View->UpdateVScroll();
}

void TListViewVItems::Clear()
{
    // While the view is destroyed the list box is gone already.
    if (View->ListBox)
        View->ListBox->Items()->Clear();
    // Swapped out, which gives the memory back too.
    std::vector<TObject*>().swap(data_);
    Owned().swap(made_);
    if (View->ListBox)
        View->UpdateVScroll();
}

// ---- header -------------------------------------------------------------------

TListViewVPanelColumns::TListViewVPanelColumns(TComponent* AOwner, TListViewV* AView)
    : TPanel(AOwner), View(AView)
{
}

TListViewVPanelColumns::~TListViewVPanelColumns()
{
    ClearPanels();
}

TPanel* TListViewVPanelColumns::AddPanel()
{
    auto* cell = new TPanel(this);
    cell->SetParent(this);
    int left = 0;
    // The new cell starts at the right edge of the last one: after cells of 100 and 50 pixels it
    // sits at 150.
    if (Panels.Count() > 0) {
        const TPanel* last = Panel(Panels.Count() - 1);
        left = last->Left() + last->Width();
    }
    cell->SetBounds(left, 0, cell->Width(), View->HeaderHeight);
    cell->SetTag(Panels.Count());
    cell->OnMouseDown = [this](TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
        PanelMouseDown(Sender, Button, Shift, X, Y);
    };
    cell->OnMouseMove = [this](TObject* Sender, TShiftState Shift, int X, int Y) { PanelMouseMove(Sender, Shift, X, Y); };
    cell->OnMouseUp = [this](TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
        PanelMouseUp(Sender, Button, Shift, X, Y);
    };
    Panels.Add(cell);
    return cell;
}

void TListViewVPanelColumns::ClearPanels()
{
    while (Panels.Count() > 0) {
        auto* cell = static_cast<TPanel*>(Panels.Last());
        // The entry leaves the list before its cell is deleted, so Panels never holds a dead
        // pointer.
        Panels.Delete(Panels.Count() - 1);
        delete cell;
    }
}

// Places the cells side by side: widths 100, 50 and 80 give lefts 0, 100 and 150 and a total of
// 230, which header, list box and inner panel all take. It expects a panel for each column, so a
// new column needs its panel before this runs.
void TListViewVPanelColumns::LayoutColumns()
{
    int x = 0;
    for (int i = 0; i < View->Columns->Count(); ++i) {
        TPanel* cell = Panel(i);
        cell->SetBounds(x, cell->Top(), cell->Width(), Height());
        x += cell->Width();
    }
    // The header grows to hold its cells.
    if (PanelCount() > 0)
        SetWidth(x);
    TListViewVListBox* box = View->ListBox;
    if (!box)
        return;  // the view is still being built
    box->SetWidth(x);
    box->Repaint();
    View->ScrollBox->InnerPanel->SetWidth(x);
    box->SetTop(Height());
    box->SetHeight(View->Height() - Height());
    // The height above counts the whole view; the viewport's rules, which a
    // repaint of the view would run, put the list box back below the header.
    View->ScrollBox->UpdateHScroll();
    View->ScrollBox->Layout();
}

// Keeps the new width within the column's limits; a MaxWidth of 0 means no upper limit. With
// limits 20 and 200, a column of 100 dragged by -90 ends at 20 and by +150 at 200. The minimum is
// tested first and wins if the two conflict.
void TListViewVPanelColumns::ResizeColumn(int Index, int Delta)
{
    TListViewVColumn* column = View->Columns->Items(Index);
    const int wanted = column->Width() + Delta;
    int width = wanted;
    if (wanted <= column->MinWidth)
        width = column->MinWidth;
    else if (column->MaxWidth > 0 && wanted >= column->MaxWidth)
        width = column->MaxWidth;
    column->SetWidth(width);
}

// InSizeZone comes from the last mouse move and decides what a press means: a column click, fired
// on the press and not on the release, or the start of a drag.
void TListViewVPanelColumns::PanelMouseDown(TObject* Sender, TMouseButton, TShiftState, int X, int Y)
{
    auto* cell = static_cast<TPanel*>(static_cast<TControl*>(Sender));
    if (!InSizeZone) {
        cell->SetBevelOuter(bvLowered);
        Fire(View->OnColumnClick, View, cell->Tag());
    } else if (!View->Columns->Items(cell->Tag())->Fixed) {
        DownX = X;
        DownY = Y;
        LineDrawn = false;
        Sizing = true;
    }
}

void TListViewVPanelColumns::PanelMouseMove(TObject* Sender, TShiftState, int X, int)
{
    auto* cell = static_cast<TPanel*>(static_cast<TControl*>(Sender));
    if (!Sizing) {
        // The last four pixels of a cell are its grip: 96 to 99 in a cell 100 wide. This is not
        // worked out again during a drag, so the mouse may leave the grip.
        InSizeZone = X > cell->Width() - 5 && !View->Columns->Items(cell->Tag())->Fixed;
        cell->SetCursor(InSizeZone ? crHSplit : crDefault);
    } else {
        DrawSizingLine(cell->Left(), X);
    }
}

void TListViewVPanelColumns::PanelMouseUp(TObject* Sender, TMouseButton, TShiftState, int X, int)
{
    auto* cell = static_cast<TPanel*>(static_cast<TControl*>(Sender));
    if (!Sizing) {
        cell->SetBevelOuter(bvRaised);
        return;
    }
    // Both positions are relative to the cell, which stays put during the drag: pressed at 97 and
    // released at 127, a width of 100 becomes 130.
    ResizeColumn(cell->Tag(), X - DownX);
    DownX = X;
    Sizing = false;
    // The list box repaint took the line off the rows; the viewport's share of
    // it goes too, as the area it was drawn on is laid out anew.
    View->ScrollBox->ClipPanel->Repaint();
}

// pmNot inverts the pixels, so drawing a line a second time at the same place removes it. Each
// move first takes off the old line, if there is one, and then draws the new one.
void TListViewVPanelColumns::DrawSizingLine(int CellLeft, int X)
{
    // Header and list box share the inner panel's coordinates; the clip panel
    // sees them shifted by the horizontal scroll position.
    const int shift = View->ScrollBox->InnerPanel->Left();
    const auto line = [](TControl* Surface, int At) {
        TCanvas* canvas = Surface->Canvas();
        canvas->Pen.Mode = pmNot;
        canvas->MoveTo(At, 0);
        canvas->LineTo(At, Surface->Height());
    };
    TControl* surfaces[] = {View->ListBox, View->ScrollBox->ClipPanel};
    const int shifts[] = {0, shift};
    // With the cell at 100, the mouse at 60 and the view scrolled 40 pixels to the right, shift is
    // -40: the list box gets its line at 160 and the clip panel at 120.
    for (int s = 0; s < 2; ++s) {
        if (LineDrawn)
            line(surfaces[s], CellLeft + LineX + shifts[s]);
        line(surfaces[s], CellLeft + X + shifts[s]);
    }
    LineX = X;
    LineDrawn = true;
}

// ---- list box -----------------------------------------------------------------

TListViewVListBox::TListViewVListBox(TComponent* AOwner, TListViewV* AView) : TListBox(AOwner), View(AView) {}

bool TListViewVListBox::NeedsVScroll() const
{
    // Widened before multiplying, as rows times height can pass the range of int: 200 million rows
    // of 20 pixels make 4 billion.
    return static_cast<long long>(Count()) * ItemHeight() > Height();
}

// The top row at which the last row is just shown whole. With 100 rows of 20 pixels in a height of
// 205, ten fit, so the result is 90.
int TListViewVListBox::VScrollMax() const
{
    return Count() - Height() / ItemHeight();
}

void TListViewVListBox::WMMouseWheel(int WheelDelta)
{
    TScrollBar* bar = View->ScrollBox->VScrollBar;
    // Only the direction of the wheel counts; each message moves the bar by WheelStep rows,
    // whatever the size of the delta.
    bar->SetPosition(WheelDelta > 0 ? bar->Position() - View->WheelStep : bar->Position() + View->WheelStep);
}

// ---- view ---------------------------------------------------------------------

TListViewV::TListViewV(TComponent* AOwner) : TPanel(AOwner)
{
    // The order matters: the scroll box must exist before header and list box can be placed on its
    // inner panel, and the list box takes its top from the header's height.
    Items = new TListViewVItems(this);
    SetBevelOuter(bvLowered);
    SetBevelWidth(2);
    ScrollBox = new TListViewVScrollBox(this);
    ScrollBox->SetParent(this);
    ScrollBox->SetAlign(alClient);
    Columns = new TListViewVColumns(this);
    PanelColumns = new TListViewVPanelColumns(this, this);
    PanelColumns->SetParent(ScrollBox->InnerPanel);
    PanelColumns->SetBevelOuter(bvNone);
    PanelColumns->SetBounds(0, 0, PanelColumns->Width(), HeaderHeight);
    ListBox = new TListViewVListBox(this, this);
    ListBox->SetParent(ScrollBox->InnerPanel);
    ListBox->SetBounds(0, PanelColumns->Height(), Width(), Height() - PanelColumns->Height());
    ListBox->SetBorderStyle(bsNone);
    ListBox->SetStyle(lbOwnerDrawFixed);
    ListBox->OnDrawItem = [this](TControl* Control, int Index, const QRect& Rect, TOwnerDrawState State) {
        ListBoxDrawItem(Control, Index, Rect, State);
    };
    ListBox->OnClick = [this](TObject* Sender) { ListBoxClick(Sender); };
    ListBox->OnDblClick = [this](TObject* Sender) { ListBoxDblClick(Sender); };
}

TListViewV::~TListViewV()
{
    // List box and header sit on the scroll box's inner panel and go before it. Each pointer is
    // cleared at once because the Clear methods of Columns and Items, run by the later deletes,
    // test for null to see what is left.
    delete ListBox;
    ListBox = nullptr;
    delete PanelColumns;
    PanelColumns = nullptr;
    delete Columns;
    Columns = nullptr;
    delete ScrollBox;
    ScrollBox = nullptr;
    delete Items;
    Items = nullptr;
}

void TListViewV::Resize()
{
    if (ScrollBox && ListBox) {
        ScrollBox->UpdateHScroll();
        UpdateVScroll();
    }
    TPanel::Resize();
}

void TListViewV::Paint()
{
    TPanel::Paint();
    // Normally a no-op: every change runs these rules already.
    ScrollBox->UpdateHScroll();
    ScrollBox->Layout();
}

int TListViewV::ItemIndex() const
{
    return ListBox->ItemIndex();
}

void TListViewV::SetItemIndex(int Value)
{
    // Selecting a row can scroll the list box, so the bar is brought in line afterwards.
    ListBox->SetItemIndex(Value);
    syncVScrollToTopRow();
}

void TListViewV::syncVScrollToTopRow()
{
    ScrollBox->VScrollBar->SetPosition(ListBox->TopIndex());
}

void TListViewV::UpdateVScroll()
{
    TListViewVScrollBar* bar = ScrollBox->VScrollBar;
    if (ListBox->NeedsVScroll()) {
        // The range is set before the position, so that the top row is measured against the
        // current number of rows.
        bar->SetMax(ListBox->VScrollMax());
        bar->SetVisible(true);
        // A bar shown again may still hold a position from before; the rows decide.
        syncVScrollToTopRow();
    } else {
        bar->SetVisible(false);
    }
    ScrollBox->InnerPanel->SetHeight(ListBox->Top() + ListBox->Height() - 1);
}

void TListViewV::ListBoxClick(TObject*)
{
    // The bar follows first, so a handler that looks at it or scrolls starts from the row really
    // on top.
    syncVScrollToTopRow();
    Fire(OnItemClick, this);
}

void TListViewV::ListBoxDblClick(TObject*)
{
    syncVScrollToTopRow();
    Fire(OnItemDblClick, this);
}

void TListViewV::ListBoxDrawItem(TControl*, int Index, const QRect& Rect, TOwnerDrawState State)
{
    TCanvas* canvas = ListBox->Canvas();
    const auto rowColours = [&] {
        const bool selected = State & odSelected;
        canvas->Brush.Color = selected ? clHighlight : clWhite;
        canvas->Font.Color = selected ? clWhite : clBlack;
    };
    // In text style the view paints the strings itself; in the other style it leaves each cell to
    // OnDrawCell.
    if (DrawStyle == dsText) {
        rowColours();
        canvas->FillRect(Rect);
        // Texts are not cut at their column: a long one runs on until a later
        // column's own text covers it.
        const TListViewVItem* item = Index < Items->Count() ? Items->Made(Index) : nullptr;
        const TListViewVStrings* strings = item ? item->Strings() : nullptr;
        int x = Rect.left();
        for (int i = 0; i < Columns->Count(); ++i) {
            // A row may have fewer strings than there are columns; the rest stay blank, while x
            // still moves on.
            if (strings && i < strings->Count())
                canvas->TextOut(x, Rect.top(), strings->Strings(i));
            x += Columns->Items(i)->Width();
        }
        return;
    }
    if (Index >= Items->Count()) {
        // A row whose item is not there yet.
        rowColours();
        canvas->FillRect(Rect);
        return;
    }
    int left = 0;
    for (int i = 0; i < Columns->Count(); ++i) {
        const int width = Columns->Items(i)->Width();
        // Column comes before row in the arguments. Nothing has been filled at this point, so the
        // background is up to the handler.
        Fire(OnDrawCell, canvas, i, Index, QRect(left, Rect.top(), width, Rect.height()), State);
        left += width;
    }
}
