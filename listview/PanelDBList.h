#pragma once
// TPanelDBList: shows the records of a stored list as rows of a column list
// view and follows the list's add, delete and clear notices,
// keeping a row selected whenever there is one; a bulk change of many records
// reloads the rows once. Rows refer to the records;
// nothing is copied. A subclass adds the columns and draws the cells.

#include "platform/widgets/ListBox.h"
#include "platform/widgets/Panel.h"

class TDBList;
class TDBListEventRec;
class TDBListItem;
class TListViewV;

class TPanelDBList : public TPanel {
    Q_OBJECT

public:
    // Follows the notices of List, which must outlive the panel.
    TPanelDBList(TComponent* AOwner, TDBList* List);
    // Frees the view, then the receiver, which detaches itself.
    ~TPanelDBList() override;

    TDBListEventRec* ListEvents = nullptr;
    // Selected row remembered across a row change.
    int SavedIndex = -1;
    TListViewV* ListView = nullptr;

    int ItemIndex() const;
    void SetItemIndex(int Value);

    void AddColumn(const AnsiString& Caption, int Width, bool Fixed);
    void ClearColumns();
    void AddItem(TDBListItem* Record);
    // A row for every record of List, in its order, added in one go; rows and
    // selection end as AddItem for each record would leave them.
    void AddItems(const TDBList& List);
    // Raises EListError for an index outside the rows.
    void DeleteItem(int Index);
    // Deletes the first row showing this very record; nothing when none does.
    void RemoveItem(TDBListItem* Record);
    // Empties the view; the selection is not touched.
    void ClearItems();
    // First row, from row 0 on, whose record is this very object; -1 when none.
    int IndexOfData(const TDBListItem* Record) const;
    // One row per record of List, in its order; the selected record stays selected.
    void ReloadItems(const TDBList* List);

protected:
    // Paints the whole cell rectangle for Record (nullptr while the row has no record yet).
    virtual void DrawCell(TCanvas* Canvas, int ACol, int ARow, const QRect& Rect, TOwnerDrawState State,
                          TDBListItem* Record) = 0;

    void SaveSelection();
    void RestoreSelection();

private:
    void ListAdded(TObject* Sender, TObject* Arg);
    void ListDeleted(TObject* Sender, TObject* Arg);
    void ListCleared(TObject* Sender, TObject* Arg);
    // Reloads after a bulk change (AddMany, RemoveMany); other changes come row by row.
    void ListChanged(TObject* Sender, TObject* Arg);
    void ListViewDrawCell(TCanvas* Canvas, int ACol, int ARow, const QRect& Rect, TOwnerDrawState State);
};
