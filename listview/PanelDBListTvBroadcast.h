#pragma once
// TPanelDBListTvBroadcast: the stored channels, one row each, with the kind of
// broadcast, the region, the station name and the genre; below them, how many
// are stored of each kind. The user removes the selected station with the
// Delete key or the context menu, and asks to see it on its tab by a double
// click or Enter; the panel only raises these wishes, its owner acts on them.

#include "listview/PanelDBList.h"
#include "listview/StationSort.h"

#include <functional>
#include <vector>

class QAction;
class QMenu;
class QToolButton;
class TDBTvBroadcastItem;

// Station: a record of the stored channel list.
using TStationEvent = std::function<void(TObject* Sender, TDBTvBroadcastItem* Station)>;

class TPanelDBListTvBroadcast : public TPanelDBList {
    Q_OBJECT

public:
    // The data module must exist: the panel follows its channel list.
    explicit TPanelDBListTvBroadcast(TComponent* AOwner);

    // The four columns, then one row per stored channel.
    void Start();
    // Replaces the columns by the four fixed ones.
    void SetupColumns();
    // One row per record of the stored channel list, in list order.
    void Refresh();

    // The station of the selected row; nullptr when no row is selected.
    TDBTvBroadcastItem* SelectedStation() const;
    // Scrolls row Index into view, leaving the selection where it is.
    void MakeVisible(int Index);
    // "地上波 n, BS n, CS n, E2 n" for the stored channel list as it is now (code page 932).
    static AnsiString CountsText();

    // The order of the rows: a click on a column's header sorts by it (again: the other way
    // round), with an arrow after the column's caption. Rows keep the order as stations come
    // and go.
    TStationSort Sort() const { return sort_; }
    void SetSort(TStationSort Order);
    // The columns' widths, in column order. Widths set before the columns are made are
    // taken when they are; a width for a column that is not there is left.
    std::vector<int> ColumnWidths() const;
    void SetColumnWidths(const std::vector<int>& Widths);

    // Offers the window's undo and redo: in the context menu, and as two small buttons at
    // the right of the count line that show the actions' short texts (iconText) and name
    // the step in their tool tips and accessible names (text). The actions stay the
    // caller's.
    void AddStepActions(QAction* Undo, QAction* Redo);
    QToolButton* BtnUndo = nullptr;
    QToolButton* BtnRedo = nullptr;

    // The line below the list with the counts per kind.
    TPanel* PanelCounts = nullptr;
    // The context menu of the rows, with its one command "削除".
    QMenu* PopupMenu = nullptr;
    QAction* ActionDelete = nullptr;

    // The user asks to remove Station from the stored list.
    TStationEvent OnDeleteStation;
    // The user asks to see Station where it was ticked.
    TStationEvent OnShowStation;

protected:
    void DrawCell(TCanvas* Canvas, int ACol, int ARow, const QRect& Rect, TOwnerDrawState State,
                  TDBListItem* Record) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void contextMenuEvent(QContextMenuEvent* Event) override;

private:
    AnsiString CellText(const TDBTvBroadcastItem* Channel, int ACol) const;
    AnsiString CutCellText(int Row, const QPoint& P) const;
    void UpdateCounts();
    void DeleteSelected();
    void ListViewItemDblClick(TObject* Sender);
    void applySort();
    void showSortArrow();

    TStationSort sort_;
    std::vector<int> widths_;
    // A station just added, shown where the order put it once the list is sorted again.
    const TDBListItem* justAdded_ = nullptr;
};
