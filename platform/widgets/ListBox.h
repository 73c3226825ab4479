#pragma once
// TListBox: a single-selection list of text rows with fixed-height rows,
// drawn by itself or by its owner, and no scroll bar of its own: whoever
// shows it scrolls it through TopIndex.

#include "platform/core/StringList.h"
#include "platform/widgets/Control.h"

#include <functional>

class TListBox;

enum TListBoxStyle { lbStandard, lbOwnerDrawFixed };
enum TBorderStyle { bsNone, bsSingle };

enum TOwnerDrawStateFlag : unsigned {
    odSelected = 1u << 0,
    odFocused = 1u << 1,
    odDisabled = 1u << 2,
};
using TOwnerDrawState = unsigned;

// The whole text of what is shown at P (list box pixels) in row Index when it does not fit
// there, else empty: the tooltip of a cut text.
using TItemHintEvent = std::function<AnsiString(TControl* Control, int Index, const QPoint& P)>;

// Draws row Index in Rect (list box pixels) on the list box's canvas.
using TDrawItemEvent = std::function<void(TControl* Control, int Index, const QRect& Rect, TOwnerDrawState State)>;

// The rows of a list box: texts with an object each (not owned). Every change
// reaches the list box at once.
class TListBoxStrings {
public:
    int Count() const { return lines_.Count() + blank_; }
    // Raises EListError for an index outside 0..Count-1.
    const AnsiString& Strings(int Index) const;
    // Replaces a row's text; the selection stays.
    void SetStrings(int Index, const AnsiString& S);
    TObject* Objects(int Index) const;
    void SetObjects(int Index, TObject* Object);
    int Add(const AnsiString& S) { return AddObject(S, nullptr); }
    int AddObject(const AnsiString& S, TObject* Object);
    // Appends Count empty rows without objects, telling the list box once.
    void AddBlank(int Count);
    void Insert(int Index, const AnsiString& S);
    void Delete(int Index);
    void Clear();
    int IndexOf(std::string_view S) const;
    int IndexOfObject(const TObject* Object) const;
    AnsiString Text() const;

private:
    friend class TListBox;
    explicit TListBoxStrings(TListBox* Box) : box_(Box) {}
    // Stores the empty rows of the tail up to and including Index one by one.
    void store(int Index);
    bool inTail(int Index) const { return Index >= lines_.Count() && Index < Count(); }

    TListBox* box_;
    TStringList lines_;
    // The rows behind lines_: empty and without object, only counted. An
    // owner-drawn list of many rows keeps its texts elsewhere and costs no
    // memory per row here.
    int blank_ = 0;
};

class TListBox : public TControl {
    Q_OBJECT

public:
    explicit TListBox(TComponent* AOwner);

    TListBoxStrings* Items() { return &items_; }
    const TListBoxStrings* Items() const { return &items_; }
    int Count() const { return items_.Count(); }

    // The selected row, -1 for none. Setting it selects without raising
    // OnClick and scrolls the row into view; -1 clears the selection.
    int ItemIndex() const { return itemIndex_; }
    void SetItemIndex(int Value);
    // The first row shown, kept within 0 .. Count - rows that fit whole.
    int TopIndex() const { return topIndex_; }
    void SetTopIndex(int Value);
    int ItemHeight() const { return itemHeight_; }
    void SetItemHeight(int Value);
    TListBoxStyle Style() const { return style_; }
    void SetStyle(TListBoxStyle Value);
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle Value);

    // The row at P (list box pixels); -1 when P is below the last row or outside.
    int ItemAtPos(const QPoint& P) const;
    // Row Index's rectangle in list box pixels (it may lie outside the visible part).
    QRect ItemRect(int Index) const;
    // Rows that fit whole.
    int RowsInView() const;

    // Called for every row shown when the style is lbOwnerDrawFixed.
    TDrawItemEvent OnDrawItem;
    // Asked when the mouse rests on a row; an owner-drawn list box shows tooltips only through it.
    TItemHintEvent OnItemHint;
    // OnClick: the user selected a row by mouse or keyboard.
    // OnDblClick: the user double-clicked a row or pressed Enter.

protected:
    // Draws one row: OnDrawItem when owner-drawn, else its text.
    virtual void DrawItem(int Index, const QRect& Rect, TOwnerDrawState State);
    // One wheel message; the base scrolls three rows per notch.
    virtual void WMMouseWheel(int WheelDelta);
    // The tooltip of row Index at P: OnItemHint when set; else, for rows drawn by the list
    // box itself, the row's text when it is cut at the right edge.
    virtual AnsiString ItemHint(int Index, const QPoint& P);
    bool event(QEvent* Event) override;
    void Paint() override;
    void Resize() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void DblClick() override;
    void keyPressEvent(QKeyEvent* Event) override;
    void wheelEvent(QWheelEvent* Event) override;

    // The area rows are drawn in (inside the border).
    QRect RowArea() const;
    // Selects Index (or clears for -1) and scrolls it into view.
    void SelectRow(int Index);

private:
    friend class TListBoxStrings;
    void rowsInserted(int Index);
    void rowDeleted(int Index);
    void rowsCleared();
    void rowChanged(int Index);
    void clampTop();
    void scrollIntoView(int Index);

    TListBoxStrings items_;
    int itemIndex_ = -1;
    int topIndex_ = 0;
    int itemHeight_ = 16;
    TListBoxStyle style_ = lbStandard;
    TBorderStyle borderStyle_ = bsSingle;
    bool selecting_ = false;
    int pressRow_ = -1;
    int wheelRest_ = 0;
};
