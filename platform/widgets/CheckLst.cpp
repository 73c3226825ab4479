#include "platform/widgets/CheckLst.h"

#include "platform/core/Exceptions.h"
#include "platform/widgets/AnsiQString.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QToolTip>

#include <algorithm>

namespace {

constexpr int ObjectRole = Qt::UserRole + 1;

}  // namespace

// The list itself. Items carry a tick for the painter but are not user
// checkable, so Qt never toggles them on its own: every toggle goes through
// TCheckListBox, which keeps the order select -> toggle -> events.
class TCheckListView : public QListWidget {
public:
    TCheckListView(TCheckListBox* Box) : QListWidget(Box), box_(Box)
    {
        setSelectionMode(QAbstractItemView::SingleSelection);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        setUniformItemSizes(true);
        setFocusPolicy(Qt::StrongFocus);
    }

    QRect checkRectOf(int Row) const
    {
        QListWidgetItem* it = item(Row);
        if (!it)
            return {};
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        option.rect = visualItemRect(it);
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
        return style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, this);
    }

    // The item's whole text when the list shows it cut ("北海…"), else empty.
    QString cutTextOf(int Row) const
    {
        QListWidgetItem* it = item(Row);
        if (!it)
            return {};
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        option.rect = visualItemRect(it);
        option.features |= QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
        option.text = it->text();
        // Measured the way the item painter elides: the text rectangle less its margins.
        const QRect textRect = style()->subElementRect(QStyle::SE_ItemViewItemText, &option, this);
        const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
        const QString shown = option.fontMetrics.elidedText(option.text, textElideMode(), textRect.width() - 2 * margin);
        return shown == option.text ? QString() : option.text;
    }

protected:
    bool viewportEvent(QEvent* Event) override
    {
        if (Event->type() != QEvent::ToolTip)
            return QListWidget::viewportEvent(Event);
        auto* help = static_cast<QHelpEvent*>(Event);
        const QModelIndex index = indexAt(help->pos());
        const QString text = index.isValid() ? cutTextOf(index.row()) : QString();
        if (text.isEmpty()) {
            QToolTip::hideText();
            Event->ignore();
            return true;
        }
        QToolTip::showText(help->globalPos(), text, viewport(), visualRect(index));
        return true;
    }

    void mousePressEvent(QMouseEvent* Event) override { press(Event); }
    // The second press of a double click is still a press (two quick clicks on
    // a box toggle it twice).
    void mouseDoubleClickEvent(QMouseEvent* Event) override { press(Event); }
    // No drag selection and no toggling on release: a press does all.
    void mouseMoveEvent(QMouseEvent* Event) override { Event->accept(); }
    void mouseReleaseEvent(QMouseEvent* Event) override { Event->accept(); }

    void keyPressEvent(QKeyEvent* Event) override
    {
        if (Event->key() == Qt::Key_Space && Event->modifiers() == Qt::NoModifier) {
            if (currentRow() >= 0)
                box_->userToggles(currentRow());
            Event->accept();
            return;
        }
        const int before = currentRow();
        QListWidget::keyPressEvent(Event);
        if (currentRow() != before && currentRow() >= 0)
            box_->userSelects(currentRow());
    }

private:
    void press(QMouseEvent* Event)
    {
        Event->accept();
        if (Event->button() != Qt::LeftButton)
            return;
        setFocus(Qt::MouseFocusReason);
        const QPoint p = Event->position().toPoint();
        const QModelIndex index = indexAt(p);
        if (!index.isValid())
            return;
        const int row = index.row();
        const bool onBox = checkRectOf(row).adjusted(-1, -1, 1, 1).contains(p);
        if (row != currentRow())
            box_->userSelects(row);
        // The click handler may have changed the list; toggle only what is still there.
        if (onBox && row < count() && currentRow() == row)
            box_->userToggles(row);
    }

    TCheckListBox* box_;
};

TCheckListBox::TCheckListBox(TComponent* AOwner) : TControl(AOwner)
{
    view_ = new TCheckListView(this);
    SetTabStop(true);
    setFocusProxy(view_);
    SetBounds(0, 0, 121, 97);
}

QListWidget* TCheckListBox::ListWidget() const
{
    return view_;
}

int TCheckListBox::Count() const
{
    return view_->count();
}

void TCheckListBox::checkIndex(int Index) const
{
    if (Index < 0 || Index >= Count())
        throw EListError("List index out of bounds (" + IntToStr(Index) + ")");
}

int TCheckListBox::AddObject(const AnsiString& Text, TObject* Object)
{
    auto* item = new QListWidgetItem(QStringFromAnsi(Text));
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    item->setData(Qt::CheckStateRole, Qt::Unchecked);
    item->setData(ObjectRole, QVariant::fromValue(static_cast<void*>(Object)));
    item->setData(Qt::UserRole, QByteArray(Text.data(), static_cast<qsizetype>(Text.size())));
    item->setSizeHint(QSize(0, RowHeight()));
    const QSignalBlocker quiet(view_);
    view_->addItem(item);
    return Count() - 1;
}

void TCheckListBox::Clear()
{
    const QSignalBlocker quiet(view_);
    view_->clear();
}

AnsiString TCheckListBox::Strings(int Index) const
{
    checkIndex(Index);
    const QByteArray bytes = view_->item(Index)->data(Qt::UserRole).toByteArray();
    return AnsiString(bytes.constData(), static_cast<size_t>(bytes.size()));
}

TObject* TCheckListBox::Objects(int Index) const
{
    checkIndex(Index);
    return static_cast<TObject*>(view_->item(Index)->data(ObjectRole).value<void*>());
}

bool TCheckListBox::Checked(int Index) const
{
    checkIndex(Index);
    return view_->item(Index)->data(Qt::CheckStateRole).toInt() == Qt::Checked;
}

void TCheckListBox::SetChecked(int Index, bool Value)
{
    checkIndex(Index);
    view_->item(Index)->setData(Qt::CheckStateRole, Value ? Qt::Checked : Qt::Unchecked);
}

int TCheckListBox::ItemIndex() const
{
    const QListWidgetItem* current = view_->currentItem();
    return current && current->isSelected() ? view_->row(current) : -1;
}

void TCheckListBox::SetItemIndex(int Index)
{
    const QSignalBlocker quiet(view_);
    if (Index < 0 || Index >= Count()) {
        view_->setCurrentRow(-1);
        view_->clearSelection();
        return;
    }
    view_->setCurrentRow(Index, QItemSelectionModel::ClearAndSelect);
    view_->scrollToItem(view_->item(Index));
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
    return std::max(itemHeight_, QFontMetrics(font()).height());
}

void TCheckListBox::applyRowHeight()
{
    const QSize hint(0, RowHeight());
    for (int i = 0; i < Count(); ++i)
        view_->item(i)->setSizeHint(hint);
}

QRect TCheckListBox::CheckRect(int Index) const
{
    checkIndex(Index);
    const QRect r = view_->checkRectOf(Index);
    return r.translated(view_->viewport()->mapTo(this, QPoint(0, 0)));
}

QRect TCheckListBox::ItemRect(int Index) const
{
    checkIndex(Index);
    const QRect r = view_->visualItemRect(view_->item(Index));
    return r.translated(view_->viewport()->mapTo(this, QPoint(0, 0)));
}

void TCheckListBox::userSelects(int Index)
{
    {
        const QSignalBlocker quiet(view_);
        view_->setCurrentRow(Index, QItemSelectionModel::ClearAndSelect);
    }
    TControl::Click();
}

void TCheckListBox::userToggles(int Index)
{
    SetChecked(Index, !Checked(Index));
    Fire(OnClickCheck, this);
}

void TCheckListBox::Resize()
{
    view_->setGeometry(rect());
    TControl::Resize();
}

void TCheckListBox::changeEvent(QEvent* Event)
{
    TControl::changeEvent(Event);
    if (Event->type() == QEvent::FontChange)
        applyRowHeight();
}
