/*
 * Shows the data module's stored channels as rows and keeps rows, order, selection and count line
 * in step with that list. The constructor wraps the list's event handlers: an add scrolls to the
 * new row and remembers it, and the change notice that follows sorts again and recounts. Sorting
 * refills the rows from the stored list and leaves that list's own order alone. Columns exist only
 * from Start on, so an order or widths set earlier wait in sort_ and widths_. Deleting or opening
 * a station is only raised as an event carrying the selected record.
 */
#include "listview/PanelDBListTvBroadcast.h"

#include "db/BroadcastKind.h"
#include "db/DBListEventRec.h"
#include "db/DBTvBroadcast.h"
#include "db/DMUnit.h"
#include "listview/ListViewV.h"
#include "listview/ListViewVScrollBox.h"
#include "platform/core/CodePage.h"
#include "platform/widgets/AnsiQString.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMenu>
#include <QToolButton>

#include <algorithm>
#include <array>

namespace {

// The count line: one line of the window's font with a little air.
constexpr int CountsHeight = 18;

// The column captions (code page 932).
const char* const ColumnCaptions[] = {
    "\x95\xfa\x91\x97\x8e\xed\x95\xca",  // 放送種別
    "\x92\x6e\x88\xe6",                  // 地域
    "\x95\xfa\x91\x97\x8b\xc7\x96\xbc",  // 放送局名
    "\x83\x57\x83\x83\x83\x93\x83\x8b",  // ジャンル
};

}  // namespace

TPanelDBListTvBroadcast::TPanelDBListTvBroadcast(TComponent* AOwner)
    : TPanelDBList(AOwner, DM->TvBroadcastItems())
{
    PanelCounts = new TPanel(this);
    PanelCounts->SetParent(this);
    PanelCounts->SetHeight(CountsHeight);
    PanelCounts->SetAlign(alBottom);
    PanelCounts->SetBevelOuter(bvNone);
    PanelCounts->SetAlignment(taLeftJustify);
    PanelCounts->SetBorderWidth(4);
    // The counts come from the stored list, not from the rows, so the line is already right before
    // Start.
    UpdateCounts();

    // Every change of the stored list ends with a change notice, a bulk change too: one
    // place to count.
    ListEvents->OnChange = [this, changed = ListEvents->OnChange](TObject* Sender, TObject* Arg) {
        // The handler found here on construction runs first, so its work on the rows is done
        // before applySort clears and refills them. It is called without a test for empty.
        changed(Sender, Arg);
        if (sort_.Active()) {
            applySort();
            if (justAdded_)
                MakeVisible(IndexOfData(justAdded_));
        }
        // The pointer lives only from an add to the next change notice: a later change must not
        // scroll back to this station, whose record may be gone by then.
        justAdded_ = nullptr;
        UpdateCounts();
    };
    // A station just ticked shows in the list, wherever the list was scrolled to.
    ListEvents->OnAdd = [this, added = ListEvents->OnAdd](TObject* Sender, TObject* Arg) {
        added(Sender, Arg);
        // Remembered because an active order moves the row once more: the change notice sorts the
        // rows and then has to scroll to the station again.
        justAdded_ = dynamic_cast<TDBListItem*>(Arg);
        MakeVisible(IndexOfData(justAdded_));
    };
    ListView->OnColumnClick = [this](TObject*, int Column) { SetSort(NextStationSort(sort_, Column)); };

    ListView->OnItemDblClick = [this](TObject* Sender) { ListViewItemDblClick(Sender); };
    ListView->ListBox->OnItemHint = [this](TControl*, int Index, const QPoint& P) { return CutCellText(Index, P); };

    PopupMenu = new QMenu(this);
    ActionDelete = PopupMenu->addAction(QStringLiteral(u"削除"));
    connect(ActionDelete, &QAction::triggered, this, [this] { DeleteSelected(); });
}

void TPanelDBListTvBroadcast::Start()
{
    // Columns before rows: Refresh ends by writing the sort arrow into the captions and would find
    // none to write to.
    SetupColumns();
    Refresh();
}

void TPanelDBListTvBroadcast::SetupColumns()
{
    ClearColumns();
    // The user sizes them by the header's edges; the widths are kept between runs.
    AddColumn(ColumnCaptions[0], 96, false);
    AddColumn(ColumnCaptions[1], 96, false);
    AddColumn(ColumnCaptions[2], 160, false);
    AddColumn(ColumnCaptions[3], 160, false);
    // These replace the default widths above. widths_ holds what SetColumnWidths was last given;
    // dragging a header edge does not write to it.
    if (!widths_.empty())
        SetColumnWidths(widths_);
}

void TPanelDBListTvBroadcast::Refresh()
{
    ClearItems();
    AddItems(*DM->TvBroadcastItems());
    if (sort_.Active())
        applySort();
    // SetupColumns made plain captions, so an order chosen before Start gets its arrow here.
    showSortArrow();
    UpdateCounts();
}

void TPanelDBListTvBroadcast::SetSort(TStationSort Order)
{
    // Stored first, because showSortArrow and applySort both read the order from sort_.
    sort_ = Order;
    showSortArrow();
    // Before Start there are no rows to order: Start sorts them.
    if (ListView->Columns->Count() == 0)
        return;
    if (sort_.Active())
        applySort();
    else
        ReloadItems(DM->TvBroadcastItems());
}

void TPanelDBListTvBroadcast::applySort()
{
    // Each sort starts from the stored order, not from the rows as they stand, so stations that
    // compare equal do not depend on earlier sorts. Only pointers are copied and moved.
    TDBTvBroadcastItems* list = DM->TvBroadcastItems();
    std::vector<TDBTvBroadcastItem*> stations;
    stations.reserve(static_cast<std::size_t>(list->Count()));
    for (int i = 0; i < list->Count(); ++i)
        stations.push_back(list->Items(i));
    stations = SortStations(std::move(stations), sort_);
    // Read before ClearItems, since the selected station is found through its row.
    const TDBTvBroadcastItem* selected = SelectedStation();
    ClearItems();
    ListView->Items->AddData(std::vector<TObject*>(stations.begin(), stations.end()));
    // The selected station stays selected where the order puts it.
    const int keep = IndexOfData(selected);
    // Set before RestoreSelection is called. A station selected in row 5 that sorts to row 2 gives
    // 2; with no selected station, or one that has no row now, the first row is taken.
    SavedIndex = keep >= 0 ? keep : 0;
    RestoreSelection();
}

void TPanelDBListTvBroadcast::showSortArrow()
{
    const int columns = std::min(ListView->Columns->Count(), static_cast<int>(std::size(ColumnCaptions)));
    // Each caption is written afresh from ColumnCaptions, which also removes the arrow from the
    // column sorted by before.
    for (int i = 0; i < columns; ++i) {
        AnsiString caption = ColumnCaptions[i];
        if (i == sort_.Column)
            caption += sort_.Descending ? " \x81\xa5" : " \x81\xa3";  // ▼ ▲
        ListView->Columns->Items(i)->SetCaption(caption);
    }
}

std::vector<int> TPanelDBListTvBroadcast::ColumnWidths() const
{
    // Without columns the waiting widths are handed back, so a caller that saves them before Start
    // loses nothing.
    if (ListView->Columns->Count() == 0)
        return widths_;
    std::vector<int> widths;
    for (int i = 0; i < ListView->Columns->Count(); ++i)
        widths.push_back(ListView->Columns->Items(i)->Width());
    return widths;
}

void TPanelDBListTvBroadcast::SetColumnWidths(const std::vector<int>& Widths)
{
    // SetupColumns passes widths_ itself; assigning it to itself leaves it unchanged, so the loop
    // can go on reading Widths.
    widths_ = Widths;
    const int columns = std::min(ListView->Columns->Count(), static_cast<int>(Widths.size()));
    for (int i = 0; i < columns; ++i) {
        TListViewVColumn* column = ListView->Columns->Items(i);
        // The minimum is applied first, then the maximum, where 0 or less means no upper limit.
        // With a MinWidth of 20 and a MaxWidth of 0, a width of 5 becomes 20 and 500 stays.
        int width = std::max(Widths[static_cast<std::size_t>(i)], column->MinWidth);
        if (column->MaxWidth > 0)
            width = std::min(width, column->MaxWidth);
        column->SetWidth(width);
    }
}

TDBTvBroadcastItem* TPanelDBListTvBroadcast::SelectedStation() const
{
    const int i = ItemIndex();
    if (i < 0 || i >= ListView->Items->Count())
        return nullptr;
    // A row whose Data is null or another type also gives nullptr, so callers need only one test.
    return dynamic_cast<TDBTvBroadcastItem*>(ListView->Items->Items(i)->Data);
}

void TPanelDBListTvBroadcast::MakeVisible(int Index)
{
    TListViewVListBox* box = ListView->ListBox;
    if (Index < 0 || Index >= box->Count())
        return;
    // At least 1, even in a box lower than one row: with 0, a row further down would get top =
    // Index + 1 and end up just above the view.
    const int rows = std::max(1, box->RowsInView());
    // Scrolls no further than needed. With top 10 and 5 rows in view, row 7 gives top 7, row 20
    // gives top 16 and so becomes the last row shown, and row 12 changes nothing.
    int top = box->TopIndex();
    if (Index < top)
        top = Index;
    else if (Index >= top + rows)
        top = Index - rows + 1;
    else
        return;
    // Through the bar, so that bar and rows stay in step.
    ListView->ScrollBox->VScrollBar->SetPosition(top);
}

AnsiString TPanelDBListTvBroadcast::CountsText()
{
    // The offered kinds only: cable is never offered, and other numbers are nobody's.
    std::array<int, kBroadcastKindCount> counts{};
    // Counted from scratch on each call, so a bulk change needs no bookkeeping of its own.
    TDBTvBroadcastItems* channels = DM->TvBroadcastItems();
    for (int i = 0; i < channels->Count(); ++i)
        if (const auto kind = KindOfModeInt(channels->Items(i)->ModeInt))
            ++counts[static_cast<std::size_t>(*kind)];
    AnsiString text;
    for (const TBroadcastKindInfo& k : BroadcastKinds()) {
        if (!k.Offered)
            continue;
        // Tests the text rather than the loop's position: if the first kind is skipped, no comma
        // may lead the line.
        if (!text.empty())
            text += ", ";
        text += KindShownName(k.Kind) + " " + IntToStr(counts[static_cast<std::size_t>(k.Kind)]);
    }
    return text;
}

void TPanelDBListTvBroadcast::UpdateCounts()
{
    // Only the literal is UTF-8 and needs converting; CountsText is in code page 932 already.
    PanelCounts->SetCaption(Utf8ToCp932Lossy("登録済み: ") + CountsText());
}

// The one source of cell texts for both DrawCell and CutCellText, so a hint is measured on the
// same text that is painted.
AnsiString TPanelDBListTvBroadcast::CellText(const TDBTvBroadcastItem* Channel, int ACol) const
{
    switch (ACol) {
    case 0: return Channel->ModeName();
    case 1: return Channel->AreaName(*DM->TvLocalAreaItems());
    case 2: return Channel->Name;
    case 3: return Channel->GenreName;
    default: return {};
    }
}

AnsiString TPanelDBListTvBroadcast::CutCellText(int Row, const QPoint& P) const
{
    if (Row < 0 || Row >= ListView->Items->Count())
        return {};
    const auto* channel = dynamic_cast<const TDBTvBroadcastItem*>(ListView->Items->Items(Row)->Data);
    if (!channel)
        return {};
    // The columns start at the list box's left edge; DrawCell writes 1 pixel in.
    int left = 0;
    // Walks the columns by their present widths. With two columns of 96, x = 100 lies in the
    // second, which covers 96 to 191.
    for (int col = 0; col < ListView->Columns->Count(); ++col) {
        const int width = ListView->Columns->Items(col)->Width();
        if (P.x() >= left && P.x() < left + width) {
            const AnsiString text = CellText(channel, col);
            const QFontMetrics metrics(ListView->ListBox->font());
            // One pixel goes to the left margin: in a column of 96 a text 95 wide fits and gives
            // no hint, while one 96 wide does.
            return metrics.horizontalAdvance(QStringFromAnsi(text)) > width - 1 ? text : AnsiString();
        }
        left += width;
    }
    return {};
}

void TPanelDBListTvBroadcast::DrawCell(TCanvas* Canvas, int ACol, int, const QRect& Rect, TOwnerDrawState State,
                                       TDBListItem* Record)
{
    const int x = Rect.left() + 1;
    const int y = Rect.top() + 1;
    // Both branches set both colours, so a cell does not depend on what an earlier one left in the
    // canvas.
    if (State & odSelected) {
        Canvas->Brush.Color = clBlue;
        Canvas->Font.Color = clWhite;
    } else {
        Canvas->Brush.Color = clWhite;
        Canvas->Font.Color = clBlack;
    }
    const auto* channel = dynamic_cast<const TDBTvBroadcastItem*>(Record);
    if (!channel) {
        // A row painted before its record is attached: an empty cell.
        Canvas->TextRect(Rect, x, y, AnsiString());
        return;
    }
    if (ACol < 0 || ACol > 3)
        return;
    Canvas->TextRect(Rect, x, y, CellText(channel, ACol));
}

void TPanelDBListTvBroadcast::keyPressEvent(QKeyEvent* Event)
{
    // Keys the rows leave alone come up here.
    if (Event->key() == Qt::Key_Delete && Event->modifiers() == Qt::NoModifier) {
        DeleteSelected();
        Event->accept();
        return;
    }
    // Delete with a modifier comes here too, including the number pad's key where Qt reports it
    // with KeypadModifier.
    TPanelDBList::keyPressEvent(Event);
}

void TPanelDBListTvBroadcast::contextMenuEvent(QContextMenuEvent* Event)
{
    TListViewVListBox* box = ListView->ListBox;
    // Taken from the global position, because the event's own coordinates are the panel's and not
    // the list box's.
    const QPoint inBox = box->mapFromGlobal(Event->globalPos());
    if (Event->reason() == QContextMenuEvent::Mouse) {
        if (!box->rect().contains(inBox)) {
            Event->ignore();
            return;
        }
        // A right click acts on the row under the mouse, as a left click would select it.
        if (const int row = box->ItemAtPos(inBox); row >= 0)
            SetItemIndex(row);
    }
    // Checked after SetItemIndex, so it goes by the row just clicked. A right click below the last
    // row selects nothing new, and the command then stands for the row selected before.
    ActionDelete->setEnabled(SelectedStation() != nullptr);
    // A menu opened from the keyboard has no useful mouse position, so it opens at the lower left
    // of the selected row.
    const QPoint at = Event->reason() == QContextMenuEvent::Mouse || ItemIndex() < 0
                          ? Event->globalPos()
                          : box->mapToGlobal(box->ItemRect(ItemIndex()).bottomLeft());
    // popup returns at once; the selection is read again when the command is triggered.
    PopupMenu->popup(at);
    Event->accept();
}

void TPanelDBListTvBroadcast::AddStepActions(QAction* Undo, QAction* Redo)
{
    PopupMenu->addSeparator();
    PopupMenu->addAction(Undo);
    PopupMenu->addAction(Redo);
    auto* strip = new TPanel(this);
    strip->SetParent(PanelCounts);
    strip->SetAlign(alRight);
    strip->SetBevelOuter(bvNone);
    strip->SetCaption(AnsiString());
    const auto makeButton = [strip](QAction* Action, const char* Name) {
        auto* button = new QToolButton(strip);
        button->setObjectName(QString::fromLatin1(Name));
        button->setDefaultAction(Action);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setAutoRaise(true);
        // Reached by Tab like the other buttons, and named by the step it takes.
        button->setFocusPolicy(Qt::StrongFocus);
        const auto name = [button, Action] {
            button->setAccessibleName(Action->text());
            button->setToolTip(Action->text());
        };
        // Named after setDefaultAction, which copies the action's own tool tip to the button, and
        // again on each change of the action. The button is the connection's context, so the link
        // ends with it.
        name();
        QObject::connect(Action, &QAction::changed, button, name);
        return button;
    };
    BtnUndo = makeButton(Undo, "BtnUndo");
    BtnRedo = makeButton(Redo, "BtnRedo");
    // The buttons are placed by hand and measured once, so the actions need their short texts
    // before this call. Widths of 40 and 42 put redo at x = 40 and make the strip 82 wide.
    const int height = PanelCounts->Height();
    const int undoWidth = BtnUndo->sizeHint().width();
    const int redoWidth = BtnRedo->sizeHint().width();
    BtnUndo->setGeometry(0, 0, undoWidth, height);
    BtnRedo->setGeometry(undoWidth, 0, redoWidth, height);
    strip->SetWidth(undoWidth + redoWidth);
}

void TPanelDBListTvBroadcast::DeleteSelected()
{
    // The row stays until the stored list itself changes; without a selected station no event is
    // raised.
    if (TDBTvBroadcastItem* station = SelectedStation())
        Fire(OnDeleteStation, this, station);
}

void TPanelDBListTvBroadcast::ListViewItemDblClick(TObject*)
{
    // Goes by the selected row and ignores the sender.
    if (TDBTvBroadcastItem* station = SelectedStation())
        Fire(OnShowStation, this, station);
}
