#pragma once
// TListViewV: a multi-column list built from plain controls. A header of one
// small panel per column sits above an owner-drawn list box whose rows span
// all columns; both ride on the scroll box's inner panel, so they scroll
// sideways together while vertical scrolling moves only the rows.

#include "platform/core/List.h"
#include "platform/core/NotifyEvent.h"
#include "platform/core/Persistent.h"
#include "platform/core/StringList.h"
#include "platform/widgets/ListBox.h"
#include "platform/widgets/Panel.h"

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

class TListViewV;
class TListViewVScrollBox;

enum TListViewVDrawStyle : unsigned char {
    dsText = 0,       // the view draws the row texts
    dsOwnerDraw = 1,  // OnDrawCell draws every cell
};

// Draws one cell: canvas of the list box, column, row, cell rectangle in list
// box pixels, and the row's state (odSelected is what matters).
using TListViewVDrawCellEvent =
    std::function<void(TCanvas* Canvas, int ACol, int ARow, const QRect& Rect, TOwnerDrawState State)>;
// A header cell was pressed; Sender is the view.
using TListViewVColumnClickEvent = std::function<void(TObject* Sender, int Column)>;

// One column. Caption and Width reach the column's header cell at once.
class TListViewVColumn : public TPersistent {
public:
    TListViewV* View = nullptr;
    int Index = 0;
    // Smallest and largest width that sizing by mouse gives; MaxWidth 0: no limit.
    int MinWidth = 16;
    int MaxWidth = 0;
    // Alignment of the header caption, taken when the header cell is made.
    TAlignment Alignment = taLeftJustify;
    // True: the user cannot size the column.
    bool Fixed = false;

    const AnsiString& Caption() const { return caption_; }
    void SetCaption(const AnsiString& Value);
    int Width() const { return width_; }
    // Also sizes the header cell and lays the columns out again, even when unchanged.
    void SetWidth(int Value);

private:
    AnsiString caption_;
    int width_ = 50;
};

// The columns of a view; owns them.
class TListViewVColumns : public TList {
public:
    explicit TListViewVColumns(TListViewV* AView) : View(AView) {}
    ~TListViewVColumns() override;

    TListViewV* const View;

    // Appends a column of width 50 with its header cell.
    TListViewVColumn* Add();
    // Frees every column and every header cell.
    void Clear() override;
    // Raises EListError for an index outside 0..Count-1.
    TListViewVColumn* Items(int Index) const { return static_cast<TListViewVColumn*>(Get(Index)); }

protected:
    void Notify(void* Ptr, TListNotification Action) override;
};

// The texts of a row, one per column; every change is reported through OnChange.
class TListViewVStrings {
public:
    int Count() const { return lines_.Count(); }
    const AnsiString& Strings(int Index) const { return lines_.Strings(Index); }
    void SetStrings(int Index, const AnsiString& S);
    int Add(const AnsiString& S);
    void Insert(int Index, const AnsiString& S);
    void Delete(int Index);
    void Clear();
    AnsiString Text() const { return lines_.Text(); }
    void SetText(std::string_view S);

    TNotifyEvent OnChange;

private:
    void changed();
    TStringList lines_;
};

// One row: texts for dsText, or an object the caller draws for dsOwnerDraw.
class TListViewVItem : public TPersistent {
public:
    explicit TListViewVItem(TListViewV* AView);

    TListViewV* const View;
    int Index = 0;
    // Not owned; empty until the caller sets it.
    TObject* Data = nullptr;
    TListViewVStrings* Strings() { return &strings_; }
    const TListViewVStrings* Strings() const { return &strings_; }

private:
    void StringsChange();
    TListViewVStrings strings_;
};

// The rows of a view, in list box order. Every row carries a Data pointer,
// borrowed from whoever added the row. A row added by Add has its item from
// the start; one added by AddData gets it only when someone asks for it, so a
// long list of stored records costs a pointer per row. The items are owned
// here and freed with their rows.
class TListViewVItems {
public:
    explicit TListViewVItems(TListViewV* AView) : View(AView) {}
    ~TListViewVItems();
    TListViewVItems(const TListViewVItems&) = delete;
    TListViewVItems& operator=(const TListViewVItems&) = delete;

    TListViewV* const View;

    int Count() const { return static_cast<int>(data_.size()); }
    TListViewVItem* Add();
    // Appends one row per entry of Data, carrying it as the row's Data, as
    // many Add calls would, but telling the list box and the bars only once.
    void AddData(const std::vector<TObject*>& Data);
    void Delete(int Index);
    void Clear();
    // Raises EListError for an index outside 0..Count-1. Makes the row's item
    // when it has none yet; the item then stays the row's.
    TListViewVItem* Items(int Index);
    // The row's item, or nullptr while it has none; never makes one. Raises
    // EListError like Items.
    const TListViewVItem* Made(int Index) const;
    // The row's Data, without making its item; raises EListError like Items.
    TObject* DataOf(int Index) const;

private:
    using Owned = std::vector<std::unique_ptr<TListViewVItem>>;
    void check(int Index) const;
    // Where the item of row Index stands in made_, or would stand.
    Owned::const_iterator place(int Index) const;

    // The Data each row was added with; once a row has its item, the item's
    // Data is the row's.
    std::vector<TObject*> data_;
    // The items made so far, in row order; each knows its row by its Index.
    Owned made_;
};

// The header: one raised cell per column; the right edge of a cell sizes its column.
class TListViewVPanelColumns : public TPanel {
    Q_OBJECT

public:
    TListViewVPanelColumns(TComponent* AOwner, TListViewV* AView);
    ~TListViewVPanelColumns() override;

    // Header cells; cell i belongs to column i and carries i as its tag.
    int PanelCount() const { return Panels.Count(); }
    TPanel* Panel(int Index) const { return static_cast<TPanel*>(Panels.Get(Index)); }
    TPanel* AddPanel();
    void ClearPanels();
    // Places the cells side by side from x = 0 and sizes list box and inner panel to them.
    void LayoutColumns();
    void ResizeColumn(int Index, int Delta);

    bool InSizeZone = false;
    int DownX = 0;
    int DownY = 0;
    bool Sizing = false;
    int LineX = 0;
    bool LineDrawn = false;

private:
    void PanelMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void PanelMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void PanelMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void DrawSizingLine(int CellLeft, int X);

    TListViewV* View;
    TList Panels;
};

// The rows: a border-less owner-drawn list box of 16-pixel rows, scrolled by
// the view's vertical bar and never by a bar of its own.
class TListViewVListBox : public TListBox {
    Q_OBJECT

public:
    TListViewVListBox(TComponent* AOwner, TListViewV* AView);

    // More rows than fit in the list box's height.
    bool NeedsVScroll() const;
    // Rows that do not fit whole: the vertical bar's maximum.
    int VScrollMax() const;

protected:
    // One wheel message moves the view's vertical bar WheelStep rows, whatever its size.
    void WMMouseWheel(int WheelDelta) override;

private:
    TListViewV* View;
};

class TListViewV : public TPanel {
    Q_OBJECT

public:
    explicit TListViewV(TComponent* AOwner);
    // Frees ListBox, PanelColumns, Columns, ScrollBox and Items, in this order.
    ~TListViewV() override;

    TListViewVItems* Items = nullptr;
    TListViewVColumns* Columns = nullptr;
    TListViewVPanelColumns* PanelColumns = nullptr;
    TListViewVListBox* ListBox = nullptr;
    TListViewVScrollBox* ScrollBox = nullptr;
    int HeaderHeight = 20;
    TNotifyEvent OnItemClick;
    TListViewVDrawCellEvent OnDrawCell;
    TListViewVDrawStyle DrawStyle = dsText;
    TListViewVColumnClickEvent OnColumnClick;
    // Rows scrolled per wheel message.
    int WheelStep = 2;
    TNotifyEvent OnItemDblClick;
    // Raised with the scroll box as sender.
    TNotifyEvent OnHScroll;
    TNotifyEvent OnVScroll;

    // The selected row, -1 for none.
    int ItemIndex() const;
    // Selects the row and keeps the vertical bar at the list box's top row.
    void SetItemIndex(int Value);

    // Shows or hides the vertical bar as the rows need it.
    void UpdateVScroll();

protected:
    void Paint() override;
    void Resize() override;

private:
    void ListBoxDrawItem(TControl* Control, int Index, const QRect& Rect, TOwnerDrawState State);
    void ListBoxClick(TObject* Sender);
    void ListBoxDblClick(TObject* Sender);
    void syncVScrollToTopRow();
};
