/*
 * Keeps a list of items with ticks and shows the part that passes a filter through a Qt list view.
 * The items stay in items_, while rows_ maps a shown row to its item and rowOf_ maps an item back
 * to its row. The model reads these vectors on demand, so a change of rows must lie between its
 * begin and end calls, or inside an open BeginUpdate. Mouse and keys arrive in the view, which
 * turns rows into item indexes and calls the box. There selected_ decides what is selected, and
 * syncSelection copies it to the view.
 */
#include "platform/widgets/CheckLst.h"

#include "platform/core/Exceptions.h"
#include "platform/widgets/AnsiQString.h"

#include <QAbstractListModel>
#include <QEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QToolTip>

#include <algorithm>
#include <utility>

// The shown rows of the box. Every row is an item of the box; the box keeps
// the items, this model only reports them, so a filter is a change of rows
// and never of items.
class TCheckListModel : public QAbstractListModel {
public:
    explicit TCheckListModel(TCheckListBox* Box) : QAbstractListModel(Box), box_(Box) {}

    int rowCount(const QModelIndex& Parent) const override
    {
        // Rows have no children, which keeps the model a flat list.
        return Parent.isValid() ? 0 : static_cast<int>(box_->rows_.size());
    }

    QVariant data(const QModelIndex& Index, int Role) const override
    {
        if (!Index.isValid() || Index.row() >= rowCount({}))
            return {};
        const TCheckListBox::Entry& e = box_->items_[static_cast<size_t>(box_->rows_[static_cast<size_t>(Index.row())])];
        switch (Role) {
        case Qt::DisplayRole:
            return e.text;
        case Qt::CheckStateRole:
            return e.checked ? Qt::Checked : Qt::Unchecked;
        // Overrides the delegate's own measure. Width 0 means a long text asks for no extra room
        // and is elided instead.
        case Qt::SizeHintRole:
            return QSize(0, box_->RowHeight());
        default:
            return {};
        }
    }

    // Not user checkable: Qt never toggles a tick on its own, every toggle
    // goes through the box, which keeps the order select -> toggle -> events.
    Qt::ItemFlags flags(const QModelIndex& Index) const override
    {
        return Index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren : Qt::NoItemFlags;
    }

    void beginReset() { beginResetModel(); }
    void endReset() { endResetModel(); }
    void beginAppend(int Row) { beginInsertRows({}, Row, Row); }
    void endAppend() { endInsertRows(); }
    void rowChanged(int Row, int Role) { emit dataChanged(index(Row), index(Row), {Role}); }

private:
    TCheckListBox* box_;
};

// Replaces the list view's own mouse handling: a left press is resolved to an item and handed to
// the box, which decides about selection and tick.
class TCheckListView : public QListView {
public:
    explicit TCheckListView(TCheckListBox* Box) : QListView(Box), box_(Box)
    {
        setSelectionMode(QAbstractItemView::SingleSelection);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        setUniformItemSizes(true);
        setFocusPolicy(Qt::StrongFocus);
    }

    // Asks the style where it draws the tick box of a row, so the click test agrees with the
    // painting. The result is in viewport pixels, empty for a row that does not exist.
    QRect checkRectOf(int Row) const
    {
        const QModelIndex index = model()->index(Row, 0);
        if (!index.isValid())
            return {};
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        option.rect = visualRect(index);
        // The view's basic option knows nothing of the item; without this flag the style would set
        // no room aside for the tick box.
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
        return style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, this);
    }

    // The item's whole text when the list shows it cut ("北海…"), else empty.
    QString cutTextOf(int Row) const
    {
        const QModelIndex index = model()->index(Row, 0);
        if (!index.isValid())
            return {};
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        option.rect = visualRect(index);
        option.features |= QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
        option.text = index.data(Qt::DisplayRole).toString();
        // Measured the way the item painter elides: the text rectangle less its margins.
        const QRect textRect = style()->subElementRect(QStyle::SE_ItemViewItemText, &option, this);
        // With a focus frame margin of 2 this gives 3 on each side, so a text rectangle 100 pixels
        // wide leaves 94 for the text.
        const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
        const QString shown = option.fontMetrics.elidedText(option.text, textElideMode(), textRect.width() - 2 * margin);
        return shown == option.text ? QString() : option.text;
    }

protected:
    bool viewportEvent(QEvent* Event) override
    {
        if (Event->type() != QEvent::ToolTip)
            return QListView::viewportEvent(Event);
        auto* help = static_cast<QHelpEvent*>(Event);
        const QModelIndex index = indexAt(help->pos());
        const QString text = index.isValid() ? cutTextOf(index.row()) : QString();
        // An uncut text or an empty spot takes away a tip still showing from another row.
        if (text.isEmpty()) {
            QToolTip::hideText();
            Event->ignore();
            return true;
        }
        // Given the row's rectangle, Qt hides the tip once the pointer leaves that row.
        QToolTip::showText(help->globalPos(), text, viewport(), visualRect(index));
        return true;
    }

    void mousePressEvent(QMouseEvent* Event) override { press(Event, false); }
    // The second press of a double click on a box is still a press (two quick
    // clicks on a box toggle it twice); on the text it adds nothing.
    void mouseDoubleClickEvent(QMouseEvent* Event) override { press(Event, true); }
    // No drag selection and no toggling on release: a press does all.
    void mouseMoveEvent(QMouseEvent* Event) override { Event->accept(); }
    void mouseReleaseEvent(QMouseEvent* Event) override { Event->accept(); }

    // Focus by key shows where it is: the first row becomes current (not
    // selected) when none is, as Qt does for a list that never had one.
    void focusInEvent(QFocusEvent* Event) override
    {
        QListView::focusInEvent(Event);
        if (!currentIndex().isValid() && Event->reason() != Qt::MouseFocusReason && model()->rowCount() > 0)
            selectionModel()->setCurrentIndex(model()->index(0, 0), QItemSelectionModel::NoUpdate);
    }

    void keyPressEvent(QKeyEvent* Event) override
    {
        if (Event->key() == Qt::Key_Space && Event->modifiers() == Qt::NoModifier) {
            // Focus that came by Tab makes a row current without selecting it:
            // the toggle selects it first, so the handler sees what is toggled.
            if (currentIndex().isValid())
                box_->userToggles(box_->itemAtRow(currentIndex().row()));
            Event->accept();
            return;
        }
        // QListView does the moving, and the box hears of it only when the current row differs
        // afterwards: Down on the last row raises no OnClick. An invalid index has row -1, so a
        // first move onto row 0 counts as a change.
        const int before = currentIndex().row();
        QListView::keyPressEvent(Event);
        const int after = currentIndex().row();
        if (after != before && after >= 0)
            box_->userSelects(box_->itemAtRow(after));
    }

private:
    void press(QMouseEvent* Event, bool Double)
    {
        Event->accept();
        if (Event->button() != Qt::LeftButton)
            return;
        setFocus(Qt::MouseFocusReason);
        const QPoint p = Event->position().toPoint();
        const QModelIndex index = indexAt(p);
        if (!index.isValid())
            return;
        const int item = box_->itemAtRow(index.row());
        // The box takes clicks one pixel beyond its edge on each side: an indicator 13 pixels wide
        // reacts over 15.
        if (checkRectOf(index.row()).adjusted(-1, -1, 1, 1).contains(p))
            box_->userToggles(item);
        else if (!Double)
            box_->userSelects(item);
    }

    TCheckListBox* box_;
};

TCheckListBox::TCheckListBox(TComponent* AOwner) : TControl(AOwner)
{
    view_ = new TCheckListView(this);
    model_ = new TCheckListModel(this);
    view_->setModel(model_);
    // The box paints the focus ring but the view holds the focus, so eventFilter has to see the
    // view's focus events.
    view_->installEventFilter(this);
    SetTabStop(true);
    // Focus given to the box goes on to the view, where the keys are handled.
    setFocusProxy(view_);
    SetBounds(0, 0, 121, 97);
}

TCheckListBox::~TCheckListBox()
{
    // The view goes before the items it shows.
    delete view_;
    view_ = nullptr;
}

QListView* TCheckListBox::ListWidget() const
{
    return view_;
}

int TCheckListBox::Count() const
{
    return static_cast<int>(items_.size());
}

void TCheckListBox::checkIndex(int Index) const
{
    if (Index < 0 || Index >= Count())
        throw EListError("List index out of bounds (" + IntToStr(Index) + ")");
}

// Unlike checkIndex this accepts a bad index and answers -1, so callers can pass selected_ even
// when nothing is selected.
int TCheckListBox::rowOf(int Index) const
{
    return Index >= 0 && Index < Count() ? rowOf_[static_cast<size_t>(Index)] : -1;
}

// A row outside the list gives -1, which userToggles ignores.
int TCheckListBox::itemAtRow(int Row) const
{
    return Row >= 0 && Row < static_cast<int>(rows_.size()) ? rows_[static_cast<size_t>(Row)] : -1;
}

int TCheckListBox::AddObject(const AnsiString& Text, TObject* Object)
{
    items_.push_back(Entry{QStringFromAnsi(Text), Text, Object, false, {}, false});
    const int index = Count() - 1;
    // The item must already be in items_, because matches reads it by index.
    const bool keep = matches(static_cast<size_t>(index));
    // A new item is the last one, so its row is the next free one and rows_ stays in list order.
    // With three items of which one is shown, a matching fourth gets index 3 and row 1.
    const int row = static_cast<int>(rows_.size());
    // Qt requires the announcement before the row count grows. During an update the reset that is
    // already open covers the new row.
    if (keep && !updating_)
        model_->beginAppend(row);
    rowOf_.push_back(keep ? row : -1);
    if (keep)
        rows_.push_back(index);
    if (keep && !updating_)
        model_->endAppend();
    announce();
    return index;
}

// Empties the list but leaves the filter text in force, so items added later are still tested
// against it.
void TCheckListBox::Clear()
{
    if (!updating_)
        model_->beginReset();
    items_.clear();
    rows_.clear();
    rowOf_.clear();
    selected_ = -1;
    checkedShown_ = 0;
    if (!updating_) {
        model_->endReset();
        syncSelection();
    }
    announce();
}

void TCheckListBox::BeginUpdate()
{
    // Calls may nest; only the outermost one opens the reset, since model resets must not overlap.
    if (updating_++ == 0)
        model_->beginReset();
}

void TCheckListBox::EndUpdate()
{
    // A call without a matching BeginUpdate is ignored. At depth 2 the first call leaves 1 and
    // returns, and the second reaches 0 and shows the list.
    if (updating_ == 0 || --updating_ > 0)
        return;
    model_->endReset();
    // A reset drops the view's selection and current row, so they are set again from selected_.
    syncSelection();
    announce();
}

AnsiString TCheckListBox::Strings(int Index) const
{
    checkIndex(Index);
    // The bytes as they were given, not encoded again from the text, where invalid bytes have
    // already turned into U+FFFD.
    return items_[static_cast<size_t>(Index)].bytes;
}

QString TCheckListBox::Text(int Index) const
{
    checkIndex(Index);
    return items_[static_cast<size_t>(Index)].text;
}

TObject* TCheckListBox::Objects(int Index) const
{
    checkIndex(Index);
    return items_[static_cast<size_t>(Index)].object;
}

bool TCheckListBox::Checked(int Index) const
{
    checkIndex(Index);
    return items_[static_cast<size_t>(Index)].checked;
}

// Raises no OnClickCheck. Changed is emitted only when the tick of a shown item really changes
// outside an update; a hidden item changes silently and is counted when rebuildRows shows it
// again.
void TCheckListBox::SetChecked(int Index, bool Value)
{
    checkIndex(Index);
    Entry& e = items_[static_cast<size_t>(Index)];
    if (e.checked == Value)
        return;
    e.checked = Value;
    const int row = rowOf(Index);
    if (row < 0)
        return;
    checkedShown_ += Value ? 1 : -1;
    if (!updating_)
        model_->rowChanged(row, Qt::CheckStateRole);
    announce();
}

int TCheckListBox::ItemIndex() const
{
    return selected_;
}

// An index out of range counts as -1, while a hidden item is accepted and stays selected without a
// row. During an update only the number is stored, and EndUpdate passes it to the view.
void TCheckListBox::SetItemIndex(int Index)
{
    selected_ = Index >= 0 && Index < Count() ? Index : -1;
    if (updating_)
        return;
    syncSelection();
    if (rowOf(selected_) >= 0)
        view_->scrollTo(model_->index(rowOf(selected_)));
}

void TCheckListBox::syncSelection()
{
    QItemSelectionModel* selection = view_->selectionModel();
    const int row = rowOf(selected_);
    if (row < 0)
        selection->clear();
    else
        selection->setCurrentIndex(model_->index(row), QItemSelectionModel::ClearAndSelect);
}

bool TCheckListBox::matches(size_t Index)
{
    if (filterText_.isEmpty())
        return true;
    Entry& e = items_[Index];
    // The fold runs at the first comparison and its result is kept; SetFilterFold resets keyed so
    // that a new fold is applied.
    if (!e.keyed) {
        e.key = fold_ ? fold_(e.text) : e.text;
        e.keyed = true;
    }
    return e.key.contains(filterText_);
}

void TCheckListBox::rebuildRows(bool OnlyShown)
{
    // A longer filter text shows a part of what the shorter one showed.
    std::vector<int> candidates;
    // The old rows must be taken before rows_ is cleared. They are in list order, so the new rows
    // are too.
    if (OnlyShown)
        candidates.swap(rows_);
    rows_.clear();
    // Items start as hidden and take gives the matching ones a row. If items 1 and 4 of five
    // match, rows_ is {1, 4} and rowOf_ is {-1, 0, -1, -1, 1}.
    rowOf_.assign(items_.size(), -1);
    checkedShown_ = 0;
    const auto take = [this](int i) {
        if (!matches(static_cast<size_t>(i)))
            return;
        rowOf_[static_cast<size_t>(i)] = static_cast<int>(rows_.size());
        rows_.push_back(i);
        if (items_[static_cast<size_t>(i)].checked)
            ++checkedShown_;
    };
    if (OnlyShown)
        for (int i : candidates)
            take(i);
    else
        for (int i = 0; i < Count(); ++i)
            take(i);
}

void TCheckListBox::SetFilterFold(TTextFold Fold)
{
    fold_ = std::move(Fold);
    for (Entry& e : items_)
        e.keyed = false;
    // Compare every item again, not only those the old fold showed.
    const QString text = std::exchange(filterText_, QString());
    SetFilterText(text);
}

void TCheckListBox::SetFilterText(const QString& Text)
{
    const QString before = filterText_;
    filterText_ = fold_ && !Text.isEmpty() ? fold_(Text) : Text;
    if (!updating_)
        model_->beginReset();
    // Going from "ab" to "abc" tests only the rows shown so far. Going back to "ab", or starting
    // from an empty filter, tests the whole list, since hidden items may match.
    rebuildRows(!before.isEmpty() && filterText_.contains(before));
    if (!updating_) {
        model_->endReset();
        syncSelection();
        if (rowOf(selected_) >= 0)
            view_->scrollTo(model_->index(rowOf(selected_)));
    }
    announce();
}

bool TCheckListBox::Shown(int Index) const
{
    checkIndex(Index);
    return rowOf(Index) >= 0;
}

int TCheckListBox::ShownCount() const
{
    return static_cast<int>(rows_.size());
}

std::vector<int> TCheckListBox::ShownItems() const
{
    return rows_;
}

// Silent during an update; EndUpdate then emits the signal once for all the changes.
void TCheckListBox::announce()
{
    if (!updating_)
        emit Changed();
}

void TCheckListBox::SetItemHeight(int Value)
{
    if (Value <= 0 || Value == itemHeight_)
        return;
    itemHeight_ = Value;
    applyRowHeight();
}

int TCheckListBox::RowHeight() const
{
    // An item height of 16 with a font 20 pixels high gives rows of 20.
    return std::max(itemHeight_, QFontMetrics(font()).height());
}

// The reset changes no items, it only makes the view measure and select again. During an update it
// can be left out, because the reset ended by EndUpdate has the same effect.
void TCheckListBox::applyRowHeight()
{
    // Uniform rows: the view measures one row again only after a reset.
    if (updating_)
        return;
    model_->beginReset();
    model_->endReset();
    syncSelection();
}

void TCheckListBox::MakeVisible(int Index)
{
    const int row = rowOf(Index);
    if (row >= 0)
        view_->scrollTo(model_->index(row));
}

QRect TCheckListBox::CheckRect(int Index) const
{
    checkIndex(Index);
    const int row = rowOf(Index);
    if (row < 0)
        return {};
    // The view answers in viewport pixels, and the viewport lies inside this control by the focus
    // ring and the view's own frame.
    return view_->checkRectOf(row).translated(view_->viewport()->mapTo(this, QPoint(0, 0)));
}

QRect TCheckListBox::ItemRect(int Index) const
{
    checkIndex(Index);
    const int row = rowOf(Index);
    if (row < 0)
        return {};
    return view_->visualRect(model_->index(row)).translated(view_->viewport()->mapTo(this, QPoint(0, 0)));
}

// selected_ is set before the click is raised, so the handler already reads the new item from
// ItemIndex. Selecting the same item again raises the click again.
void TCheckListBox::userSelects(int Index)
{
    selected_ = Index;
    syncSelection();
    TControl::Click();
}

void TCheckListBox::userToggles(int Index)
{
    if (Index < 0)
        return;
    if (selected_ != Index) {
        userSelects(Index);
        // The click handler may have changed the list: toggle only what is
        // still there and still selected.
        if (Index >= Count() || selected_ != Index || rowOf(Index) < 0)
            return;
    }
    // The tick changes before the event, so the OnClickCheck handler reads the new state.
    SetChecked(Index, !Checked(Index));
    Fire(OnClickCheck, this);
}

void TCheckListBox::Resize()
{
    // A ring of one pixel round the list shows where the keyboard focus is.
    if (view_)
        view_->setGeometry(rect().adjusted(FocusRing, FocusRing, -FocusRing, -FocusRing));
    TControl::Resize();
}

bool TCheckListBox::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == view_ && (Event->type() == QEvent::FocusIn || Event->type() == QEvent::FocusOut))
        update();
    return TControl::eventFilter(Watched, Event);
}

void TCheckListBox::paintEvent(QPaintEvent* Event)
{
    // The control paints first, so that the ring lies on top of its background.
    TControl::paintEvent(Event);
    if (!view_ || !view_->hasFocus())
        return;
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Highlight));
    // A one pixel pen draws one pixel beyond the rectangle's width and height, so without the -1
    // the right and bottom lines would fall outside the control.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TCheckListBox::changeEvent(QEvent* Event)
{
    TControl::changeEvent(Event);
    // RowHeight depends on the font, so the rows must be measured again.
    if (Event->type() == QEvent::FontChange && view_)
        applyRowHeight();
}
