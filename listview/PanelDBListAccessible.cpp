/*
 * Describes the record panels to screen readers through Qt's accessibility interfaces. A factory
 * gives the rows list box a table interface and the header's panels a column header interface. The
 * table makes its cells on request and keeps them by row and column; a cell stores its place alone
 * and asks the table for text, position and selection, so it follows whatever the panel shows now.
 * Children are numbered row by row, and child, indexOfChild and AnnounceRowSelection must agree on
 * that numbering.
 */
#include "listview/PanelDBListAccessible.h"

#include "listview/ListViewV.h"
#include "listview/PanelDBList.h"
#include "platform/widgets/AnsiQString.h"

#include <QAccessible>
#include <QAccessibleWidget>

#include <map>
#include <utility>

namespace {

// Climbs from the object's parent and returns the nearest enclosing panel; nullptr for a null
// object or one outside such a panel.
TPanelDBList* panelOf(const QObject* Object)
{
    for (QObject* o = Object ? Object->parent() : nullptr; o; o = o->parent())
        if (auto* panel = qobject_cast<TPanelDBList*>(o))
            return panel;
    return nullptr;
}

// A header cell: the column's caption.
class THeaderAccessible : public QAccessibleWidget {
public:
    explicit THeaderAccessible(TPanel* Cell) : QAccessibleWidget(Cell, QAccessible::ColumnHeader), cell_(Cell) {}

    QString text(QAccessible::Text Kind) const override
    {
        // The caption is read at each request, so a renamed column is announced under its new name
        // without an update here.
        if (Kind == QAccessible::Name)
            return QStringFromAnsi(cell_->Caption());
        return QAccessibleWidget::text(Kind);
    }

private:
    TPanel* cell_;
};

// Declared ahead because cells and table refer to each other; the cell methods that use the table
// are defined after its class.
class TTableAccessible;

// One cell: a row and a column of the table, whatever record is in that row now.
class TCellAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    // The table pointer is not owned. It stays valid for the cell's life because the table deletes
    // its cells when it goes.
    TCellAccessible(const TTableAccessible* Table, int Row, int Column) : table_(Table), row_(Row), column_(Column)
    {
    }

    bool isValid() const override;
    // Rows are painted, not widgets, so a cell has no object to offer. Qt therefore knows it by
    // the id that cellAt registers, and window() has to come from the table.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text Kind) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::Cell; }
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType Type) override
    {
        // tableCellInterface() depends on this answer, and indexOfChild uses it. The cast must
        // come before the conversion to void*, as the second base class lies at another address
        // than the first.
        return Type == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface*>(this) : nullptr;
    }

    bool isSelected() const override;
    QList<QAccessibleInterface*> columnHeaderCells() const override;
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return column_; }
    int rowIndex() const override { return row_; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override;

private:
    const TTableAccessible* table_;
    int row_;
    int column_;
};

// The rows list box of a panel, as a table.
class TTableAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    TTableAccessible(TListViewVListBox* Box, TPanelDBList* Panel)
        : QAccessibleWidget(Box, QAccessible::Table), box_(Box), panel_(Panel)
    {
    }

    ~TTableAccessible() override
    {
        // Registered interfaces belong to Qt's accessibility cache, so they are deleted through
        // their ids and not with delete.
        for (const auto& [place, id] : cells_)
            QAccessible::deleteAccessibleInterface(id);
    }

    TListViewVListBox* box() const { return box_; }
    TPanelDBList* panel() const { return panel_; }

    // The panel's name, as its owner gave it.
    QString text(QAccessible::Text Kind) const override
    {
        // A name set on the list box itself wins over the panel's.
        if (Kind == QAccessible::Name && box_->accessibleName().isEmpty())
            return panel_->accessibleName();
        return QAccessibleWidget::text(Kind);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.focusable = true;
        return s;
    }

    int childCount() const override { return rowCount() * columnCount(); }
    QAccessibleInterface* child(int Index) const override
    {
        // With 3 columns, index 7 is row 2, column 1. The test for no columns also keeps the
        // division below from dividing by zero.
        const int columns = columnCount();
        if (columns == 0 || Index < 0 || Index >= childCount())
            return nullptr;
        return cellAt(Index / columns, Index % columns);
    }
    int indexOfChild(const QAccessibleInterface* Child) const override
    {
        // The reverse of child: row 2, column 1 of 3 columns gives 7. A null child or one of
        // another role gives -1; header cells are not children of the table.
        if (!Child || Child->role() != QAccessible::Cell)
            return -1;
        auto* cell = const_cast<QAccessibleInterface*>(Child)->tableCellInterface();
        return cell ? cell->rowIndex() * columnCount() + cell->columnIndex() : -1;
    }
    QAccessibleInterface* childAt(int X, int Y) const override
    {
        // The list box slides sideways as a whole with the inner panel, so mapping the point into
        // it already accounts for horizontal scrolling.
        const QPoint p = box_->mapFromGlobal(QPoint(X, Y));
        const int row = box_->ItemAtPos(p);
        if (row < 0)
            return nullptr;
        int left = 0;
        for (int col = 0; col < columnCount(); ++col) {
            const int width = panel_->ListView->Columns->Items(col)->Width();
            // The left edge belongs to a column and the right edge to the next: with widths 50 and
            // 80, x = 50 falls in column 1 and x = 130 in none.
            if (p.x() >= left && p.x() < left + width)
                return cellAt(row, col);
            left += width;
        }
        return nullptr;
    }

    void* interface_cast(QAccessible::InterfaceType Type) override
    {
        if (Type == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(Type);
    }

    // ---- table
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int Row, int Column) const override
    {
        // Places outside the table are refused before the lookup, so no cell is made or kept for
        // them.
        if (Row < 0 || Row >= rowCount() || Column < 0 || Column >= columnCount())
            return nullptr;
        const auto place = std::make_pair(Row, Column);
        // The same place gives the same interface for as long as the table lives, so a reader can
        // hold on to a cell.
        if (auto it = cells_.find(place); it != cells_.end())
            return QAccessible::accessibleInterface(it->second);
        auto* cell = new TCellAccessible(this, Row, Column);
        // The id is kept because the destructor needs it to delete the cell.
        cells_[place] = QAccessible::registerAccessibleInterface(cell);
        return cell;
    }
    int selectedCellCount() const override { return selectedRowCount() * columnCount(); }
    QList<QAccessibleInterface*> selectedCells() const override
    {
        QList<QAccessibleInterface*> out;
        for (const int row : selectedRows())
            for (int col = 0; col < columnCount(); ++col)
                out.append(cellAt(row, col));
        return out;
    }
    QString columnDescription(int Column) const override
    {
        if (Column < 0 || Column >= columnCount())
            return {};
        return QStringFromAnsi(panel_->ListView->Columns->Items(Column)->Caption());
    }
    QString rowDescription(int) const override { return {}; }
    int selectedColumnCount() const override { return 0; }
    // The view has a single selected row, so the count is 0 or 1 and the selected cells are that
    // row's cells.
    int selectedRowCount() const override { return panel_->ItemIndex() >= 0 ? 1 : 0; }
    int columnCount() const override { return panel_->ListView->Columns->Count(); }
    int rowCount() const override { return panel_->ListView->Items->Count(); }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override
    {
        const int row = panel_->ItemIndex();
        return row >= 0 && row < rowCount() ? QList<int>{row} : QList<int>{};
    }
    bool isColumnSelected(int) const override { return false; }
    // ItemIndex is -1 when nothing is selected; without the first test a Row of -1 would count as
    // selected.
    bool isRowSelected(int Row) const override { return Row >= 0 && Row == panel_->ItemIndex(); }
    bool selectRow(int Row) override
    {
        if (Row < 0 || Row >= rowCount())
            return false;
        // Going through the panel keeps the vertical bar at the list box's top row, as with other
        // selection changes.
        panel_->SetItemIndex(Row);
        return true;
    }
    bool selectColumn(int) override { return false; }
    // A row stays selected whenever there is one: unselecting is not offered.
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    // Cells are kept by place and read the panel as it is: nothing to redo.
    void modelChange(QAccessibleTableModelChangeEvent*) override {}

    // Gives the cell's rectangle in screen coordinates, as Qt expects. Row and Column must exist,
    // since Items raises EListError for a bad column; rect() checks isValid first.
    QRect cellRect(int Row, int Column) const
    {
        int left = 0;
        // With widths 50, 80 and 40, column 2 starts at 130 and is 40 wide; top and height come
        // from the row.
        for (int col = 0; col < Column; ++col)
            left += panel_->ListView->Columns->Items(col)->Width();
        const QRect row = box_->ItemRect(Row);
        const QRect local(left, row.top(), panel_->ListView->Columns->Items(Column)->Width(), row.height());
        return QRect(box_->mapToGlobal(local.topLeft()), local.size());
    }

private:
    TListViewVListBox* box_;
    TPanelDBList* panel_;
    // Mutable because the const lookups fill it. Entries stay when rows go away: their cells turn
    // invalid, and serve again once the table has that place again.
    mutable std::map<std::pair<int, int>, QAccessible::Id> cells_;
};

bool TCellAccessible::isValid() const
{
    // Rows and columns may have gone since the cell was made. Negative places need no test, as
    // cellAt makes no cell for them.
    return row_ < table_->rowCount() && column_ < table_->columnCount();
}

QWindow* TCellAccessible::window() const
{
    return table_->window();
}

QAccessibleInterface* TCellAccessible::parent() const
{
    // Qt asks for a non-const interface, while the cell holds the table as const.
    return const_cast<TTableAccessible*>(table_);
}

QAccessibleInterface* TCellAccessible::table() const
{
    return parent();
}

QString TCellAccessible::text(QAccessible::Text Kind) const
{
    if (Kind != QAccessible::Name || !isValid())
        return {};
    // CellText takes the column first, the other way round from cellAt and cellRect.
    return QStringFromAnsi(table_->panel()->CellText(column_, row_));
}

QRect TCellAccessible::rect() const
{
    return isValid() ? table_->cellRect(row_, column_) : QRect();
}

QAccessible::State TCellAccessible::state() const
{
    QAccessible::State s;
    s.selectable = true;
    s.selected = isSelected();
    const QRect inBox = table_->box()->ItemRect(row_);
    // A row scrolled out of the list box still has its cells, but they are reported as invisible.
    if (!table_->box()->isVisible() || !table_->box()->rect().intersects(inBox))
        s.invisible = true;
    return s;
}

bool TCellAccessible::isSelected() const
{
    return table_->isRowSelected(row_);
}

QList<QAccessibleInterface*> TCellAccessible::columnHeaderCells() const
{
    TListViewVPanelColumns* header = table_->panel()->ListView->PanelColumns;
    // Header cell i belongs to column i; a column without a header cell yet gives an empty list.
    if (column_ >= header->PanelCount())
        return {};
    // The query goes through describe, which supplies the THeaderAccessible for this panel.
    return {QAccessible::queryAccessibleInterface(header->Panel(column_))};
}

// The class name is ignored, since the casts decide. Returning nullptr leaves the object to Qt's
// other factories and its own defaults, which is what ordinary panels and list boxes outside a
// TPanelDBList get.
QAccessibleInterface* describe(const QString&, QObject* Object)
{
    if (auto* box = qobject_cast<TListViewVListBox*>(Object))
        if (TPanelDBList* panel = panelOf(box))
            return new TTableAccessible(box, panel);
    if (auto* cell = qobject_cast<TPanel*>(Object))
        if (qobject_cast<TListViewVPanelColumns*>(cell->parent()))
            return new THeaderAccessible(cell);
    return nullptr;
}

}  // namespace

void InstallPanelDBListAccessible()
{
    // The static initializer runs on the first call; further calls do not install the factory
    // again.
    static const bool installed = [] {
        QAccessible::installFactory(describe);
        return true;
    }();
    (void)installed;
}

void AnnounceRowSelection(TPanelDBList* Panel)
{
    // Without an active accessibility client no interfaces are built and no events sent.
    if (!QAccessible::isActive())
        return;
    TListViewVListBox* box = Panel->ListView->ListBox;
    QAccessibleEvent selection(box, QAccessible::SelectionWithin);
    QAccessible::updateAccessibility(&selection);
    const int row = Panel->ItemIndex();
    // The selection event goes out regardless of focus, but the focus event needs a selected row
    // and a focused list box; otherwise the reader would be pulled away from the control in use.
    if (row < 0 || !box->hasFocus())
        return;
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(box);
    if (!table || !table->tableInterface() || table->tableInterface()->columnCount() == 0)
        return;
    // The reader follows the focus to the first cell of the selected row.
    QAccessibleEvent focus(box, QAccessible::Focus);
    // The child number follows the table's row-by-row count: row 2 of 3 columns gives 6, which
    // child() turns back into row 2, column 0.
    focus.setChild(row * table->tableInterface()->columnCount());
    QAccessible::updateAccessibility(&focus);
}
