/*
 * Keeps the rows of a list box, paints them, and turns mouse, keyboard and wheel input into a
 * selection and a scroll position. Rows live in two parts: a stored list, and behind it a tail of
 * empty rows that is only a count. An edit changes the rows first and then notifies the box, which
 * adjusts its own indexes and asks for a repaint. Input that selects or scrolls goes through
 * SelectRow or SetTopIndex, which keep their index in range.
 */
#include "platform/widgets/ListBox.h"

#include "platform/widgets/AnsiQString.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>

// Turns tail rows into stored ones from the front, so the total stays the same. With 2 stored and
// 3 counted rows, store(3) leaves 4 stored and 1 counted.
void TListBoxStrings::store(int Index)
{
    lines_.Reserve(Index + 1);
    while (lines_.Count() <= Index && blank_ > 0) {
        lines_.AddObject(AnsiString(), nullptr);
        --blank_;
    }
}

const AnsiString& TListBoxStrings::Strings(int Index) const
{
    static const AnsiString empty;
    return inTail(Index) ? empty : lines_.Strings(Index);
}

TObject* TListBoxStrings::Objects(int Index) const
{
    return inTail(Index) ? nullptr : lines_.Objects(Index);
}

int TListBoxStrings::IndexOf(std::string_view S) const
{
    const int index = lines_.IndexOf(S);
    // Stored rows come first, so they are searched first; failing that, an empty S matches the
    // first tail row, whose index is lines_.Count().
    return index == -1 && blank_ > 0 && S.empty() ? lines_.Count() : index;
}

int TListBoxStrings::IndexOfObject(const TObject* Object) const
{
    const int index = lines_.IndexOfObject(Object);
    return index == -1 && blank_ > 0 && !Object ? lines_.Count() : index;
}

AnsiString TListBoxStrings::Text() const
{
    AnsiString text = lines_.Text();
    for (int i = 0; i < blank_; ++i)
        text += "\r\n";
    return text;
}

void TListBoxStrings::SetStrings(int Index, const AnsiString& S)
{
    if (inTail(Index)) {
        // An empty text changes nothing in a tail row, so the row stays counted and the rows
        // before it need no storing.
        if (S.empty()) {
            box_->rowChanged(Index);
            return;
        }
        store(Index);
    }
    lines_.SetStrings(Index, S);
    box_->rowChanged(Index);
}

void TListBoxStrings::SetObjects(int Index, TObject* Object)
{
    if (inTail(Index)) {
        if (!Object) {
            box_->rowChanged(Index);
            return;
        }
        store(Index);
    }
    lines_.SetObjects(Index, Object);
    box_->rowChanged(Index);
}

int TListBoxStrings::AddObject(const AnsiString& S, TObject* Object)
{
    int index;
    if (S.empty() && !Object) {
        ++blank_;
        index = Count() - 1;
    } else {
        // A row with content can't stand behind the tail, so the whole tail is stored first. With
        // 2 stored and 3 counted rows the new row gets index 5.
        store(Count() - 1);
        index = lines_.AddObject(S, Object);
    }
    box_->rowsInserted(index);
    return index;
}

void TListBoxStrings::AddBlank(int Count)
{
    if (Count <= 0)
        return;
    const int first = this->Count();
    blank_ += Count;
    // One call covers all the new rows: they lie behind the selection, so it needs no shift.
    box_->rowsInserted(first);
}

void TListBoxStrings::Insert(int Index, const AnsiString& S)
{
    // At exactly lines_.Count() the plain insert below is right, as it puts the row ahead of the
    // tail.
    if (Index > lines_.Count() && Index <= Count()) {
        if (S.empty())
            ++blank_;
        else {
            // Makes lines_ end exactly at Index. With 2 stored and 3 counted rows, Insert(4)
            // stores two more and leaves one counted row behind the new one.
            store(Index - 1);
            lines_.Insert(Index, S);
        }
    } else {
        lines_.Insert(Index, S);  // raises EListError for an index outside 0..Count
    }
    box_->rowsInserted(Index);
}

void TListBoxStrings::Delete(int Index)
{
    if (inTail(Index))
        --blank_;
    else
        lines_.Delete(Index);
    box_->rowDeleted(Index);
}

void TListBoxStrings::Clear()
{
    lines_.Clear();
    blank_ = 0;
    box_->rowsCleared();
}

TListBox::TListBox(TComponent* AOwner) : TControl(AOwner), items_(this)
{
    // Clicks come from row selection, not from any press and release.
    SetClickEvents(false);
    SetTabStop(true);
    SetColor(clWindow);
    // Qt no longer clears the background before painting, so Paint has to fill the whole control.
    setAttribute(Qt::WA_OpaquePaintEvent);
    SetBounds(0, 0, 121, 97);
}

QRect TListBox::RowArea() const
{
    return borderStyle_ == bsSingle ? rect().adjusted(2, 2, -2, -2) : rect();
}

int TListBox::RowsInView() const
{
    return std::max(0, RowArea().height()) / itemHeight_;
}

QRect TListBox::ItemRect(int Index) const
{
    const QRect area = RowArea();
    return QRect(area.left(), area.top() + (Index - topIndex_) * itemHeight_, area.width(), itemHeight_);
}

int TListBox::ItemAtPos(const QPoint& P) const
{
    const QRect area = RowArea();
    if (!area.contains(P))
        return -1;
    const int index = topIndex_ + (P.y() - area.top()) / itemHeight_;
    return index < Count() ? index : -1;
}

void TListBox::SetItemHeight(int Value)
{
    if (Value < 1 || Value == itemHeight_)
        return;
    itemHeight_ = Value;
    clampTop();
    update();
}

void TListBox::SetStyle(TListBoxStyle Value)
{
    style_ = Value;
    update();
}

void TListBox::SetBorderStyle(TBorderStyle Value)
{
    borderStyle_ = Value;
    clampTop();
    update();
}

// Has to run after anything that can lower the highest first row: fewer rows, lower rows or a
// taller area. With 20 rows and 5 in view TopIndex ends at 15. It asks for no repaint itself.
void TListBox::clampTop()
{
    // A partly shown last row may be scrolled into full view, no further.
    const int maxTop = std::max(0, Count() - std::max(1, RowsInView()));
    topIndex_ = std::clamp(topIndex_, 0, maxTop);
}

void TListBox::SetTopIndex(int Value)
{
    const int old = topIndex_;
    topIndex_ = Value;
    clampTop();
    if (topIndex_ != old)
        update();
}

void TListBox::scrollIntoView(int Index)
{
    if (Index < 0)
        return;
    // Scrolls as little as possible. With TopIndex 0 and 5 rows in view, index 9 gives 9 - 5 + 1 =
    // 5, so row 9 becomes the last whole one.
    const int rows = std::max(1, RowsInView());
    if (Index < topIndex_)
        SetTopIndex(Index);
    else if (Index >= topIndex_ + rows)
        SetTopIndex(Index - rows + 1);
}

void TListBox::SetItemIndex(int Value)
{
    SelectRow(Value);
}

// An index out of range clears the selection instead of raising an error. Scrolling also happens
// when the index is unchanged, which brings back a selected row that the wheel moved out of view.
// Click is left to the input handlers, so selecting from code stays silent.
void TListBox::SelectRow(int Index)
{
    if (Index < -1 || Index >= Count())
        Index = -1;
    if (Index != itemIndex_) {
        if (itemIndex_ >= 0)
            update(ItemRect(itemIndex_));
        itemIndex_ = Index;
        if (Index >= 0)
            update(ItemRect(Index));
    }
    scrollIntoView(Index);
}

// A selection at or behind Index moves on by one to stay on the same row. TopIndex stays, so rows
// inserted above the view push the shown ones down.
void TListBox::rowsInserted(int Index)
{
    if (itemIndex_ >= Index)
        ++itemIndex_;
    if (Index <= topIndex_ + RowsInView())
        update();
}

// Deleting the selected row leaves nothing selected rather than picking a neighbour. The row is
// already gone here, so clampTop sees the new count.
void TListBox::rowDeleted(int Index)
{
    if (itemIndex_ == Index)
        itemIndex_ = -1;
    else if (itemIndex_ > Index)
        --itemIndex_;
    clampTop();
    update();
}

void TListBox::rowsCleared()
{
    itemIndex_ = -1;
    topIndex_ = 0;
    update();
}

void TListBox::rowChanged(int Index)
{
    update(ItemRect(Index));
}

void TListBox::Resize()
{
    clampTop();
    TControl::Resize();
}

void TListBox::DrawItem(int Index, const QRect& Rect, TOwnerDrawState State)
{
    if (style_ == lbOwnerDrawFixed && OnDrawItem) {
        OnDrawItem(this, Index, Rect, State);
        return;
    }
    TCanvas* canvas = Canvas();
    canvas->FillRect(Rect);
    canvas->TextOut(Rect.left() + 2, Rect.top(), items_.Strings(Index));
}

AnsiString TListBox::ItemHint(int Index, const QPoint& P)
{
    if (OnItemHint)
        return OnItemHint(this, Index, P);
    if (style_ == lbOwnerDrawFixed)
        return {};
    // DrawItem writes the text 2 pixels in from the row's left edge.
    const AnsiString& text = items_.Strings(Index);
    const int room = ItemRect(Index).width() - 2;
    return QFontMetrics(font()).horizontalAdvance(QStringFromAnsi(text)) > room ? text : AnsiString();
}

bool TListBox::event(QEvent* Event)
{
    // The focus ring comes and goes with the focus.
    if (Event->type() == QEvent::FocusIn || Event->type() == QEvent::FocusOut)
        update();
    if (Event->type() != QEvent::ToolTip)
        return TControl::event(Event);
    auto* help = static_cast<QHelpEvent*>(Event);
    const int row = ItemAtPos(help->pos());
    const AnsiString hint = row >= 0 ? ItemHint(row, help->pos()) : AnsiString();
    if (hint.empty()) {
        QToolTip::hideText();
        Event->ignore();
        return true;
    }
    // The tip goes when the mouse leaves the row it explains.
    QToolTip::showText(help->globalPos(), QStringFromAnsi(hint), this, ItemRect(row));
    return true;
}

void TListBox::Paint()
{
    TCanvas* canvas = Canvas();
    QPainter* painter = canvas->Painter();
    painter->fillRect(rect(), Color());
    if (borderStyle_ == bsSingle) {
        const QRect r = rect();
        painter->setPen(clBtnShadow);
        painter->drawLine(r.topLeft(), r.topRight());
        painter->drawLine(r.topLeft(), r.bottomLeft());
        painter->setPen(clBtnHighlight);
        painter->drawLine(r.bottomLeft(), r.bottomRight());
        painter->drawLine(r.topRight(), r.bottomRight());
        painter->setPen(cl3DDkShadow);
        painter->drawLine(r.topLeft() + QPoint(1, 1), r.topRight() + QPoint(-1, 1));
        painter->drawLine(r.topLeft() + QPoint(1, 1), r.bottomLeft() + QPoint(1, -1));
    }
    const QRect area = RowArea();
    // Keeps a partly shown last row from drawing over the border.
    painter->setClipRect(area);
    for (int i = topIndex_; i < Count(); ++i) {
        const QRect row = ItemRect(i);
        if (row.top() > area.bottom())
            break;
        TOwnerDrawState state = 0;
        if (i == itemIndex_)
            state |= odSelected | (hasFocus() ? odFocused : 0u);
        if (!isEnabled())
            state |= odDisabled;
        // Colours of the row's state, as an owner draw finds them.
        canvas->Brush.Color = (state & odSelected) ? clHighlight : Color();
        canvas->Font.Color = (state & odSelected) ? clHighlightText : clWindowText;
        // Brush, font colour and pen are set anew for each row, so what one owner draw leaves in
        // them doesn't reach the next; save and restore do the same for the painter.
        canvas->Pen = TPen();
        painter->save();
        DrawItem(i, row, state);
        painter->restore();
    }
    painter->setClipping(false);
    // A ring of one pixel round the rows shows where the keyboard focus is, also while
    // no row is selected (the selection alone looks the same with and without it). As
    // the style's own focus frames, it shows once the keyboard has moved the focus.
    if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
        painter->setPen(palette().color(QPalette::Highlight));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(area.adjusted(0, 0, -1, -1));
    }
}

void TListBox::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // Noted for every button, and as -1 for empty space, because DblClick decides by it.
    pressRow_ = ItemAtPos(QPoint(X, Y));
    if (Button == mbLeft && pressRow_ >= 0) {
        SelectRow(pressRow_);
        selecting_ = true;
    }
    TControl::MouseDown(Button, Shift, X, Y);
}

void TListBox::MouseMove(TShiftState Shift, int X, int Y)
{
    if (selecting_ && (Shift & ssLeft) && Count() > 0) {
        // Dragging moves the selection along the rows in view.
        const QRect area = RowArea();
        // Held within the whole rows, so dragging past an edge doesn't scroll. With the area
        // starting at 2 and 5 rows of 16 pixels, y stays in 2..81. The inner max keeps the bounds
        // in order when no row fits whole.
        const int y = std::clamp(Y, area.top(), area.top() + std::max(0, RowsInView() * itemHeight_ - 1));
        SelectRow(std::min(Count() - 1, topIndex_ + (y - area.top()) / itemHeight_));
    }
    TControl::MouseMove(Shift, X, Y);
}

void TListBox::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // Read before selecting_ is cleared. Click follows the base class's handling of the release,
    // even if the selection did not change.
    const bool click = selecting_ && Button == mbLeft;
    if (Button == mbLeft)
        selecting_ = false;
    TControl::MouseUp(Button, Shift, X, Y);
    if (click)
        Click();
}

void TListBox::DblClick()
{
    // Only a double click on a row counts, not one on the empty space below.
    if (pressRow_ >= 0)
        TControl::DblClick();
}

void TListBox::keyPressEvent(QKeyEvent* Event)
{
    if (Count() == 0) {
        TControl::keyPressEvent(Event);
        return;
    }
    // One row less than the view, so 5 rows in view move by 4 and one stays visible.
    const int page = std::max(1, RowsInView() - 1);
    const int current = itemIndex_;
    int next = current;
    switch (Event->key()) {
    case Qt::Key_Up: next = current < 0 ? 0 : current - 1; break;
    case Qt::Key_Down: next = current + 1; break;
    case Qt::Key_PageUp: next = current - page; break;
    case Qt::Key_PageDown: next = current < 0 ? page : current + page; break;
    case Qt::Key_Home: next = 0; break;
    case Qt::Key_End: next = Count() - 1; break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (itemIndex_ >= 0) {
            // DblClick checks the row of the last press, which may be -1 or another row, so the
            // selected row takes its place.
            pressRow_ = itemIndex_;
            DblClick();
        }
        return;
    default:
        TControl::keyPressEvent(Event);
        return;
    }
    next = std::clamp(next, 0, Count() - 1);
    SelectRow(next);
    // At either end the key raises no Click, though SelectRow has still scrolled the row into
    // view.
    if (next != current)
        Click();
}

void TListBox::wheelEvent(QWheelEvent* Event)
{
    const int delta = Event->angleDelta().y();
    if (delta == 0) {
        Event->ignore();
        return;
    }
    WMMouseWheel(delta);
    Event->accept();
}

void TListBox::WMMouseWheel(int WheelDelta)
{
    // Fine-grained wheels send small deltas: scroll once a whole notch has gathered.
    wheelRest_ += WheelDelta;
    // Division and remainder both round toward zero, so the rest keeps its sign in either
    // direction. Three deltas of 50 add up to 150: one notch, 30 kept, and TopIndex drops by 3.
    const int notches = wheelRest_ / 120;
    wheelRest_ %= 120;
    if (notches != 0)
        SetTopIndex(topIndex_ - notches * 3);
}
