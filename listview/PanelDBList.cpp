/*
 * Mirrors a stored list of records in a column list view. Notices from the list arrive through
 * ListEvents and become row changes, one row at a time or as one reload after a bulk change.
 * Adding and deleting rows is wrapped in SaveSelection and RestoreSelection, which share
 * SavedIndex. For painting, the view asks for a cell, and the record borrowed by that row is
 * handed to the subclass's DrawCell.
 */
#include "listview/PanelDBList.h"

#include "db/DBList.h"
#include "db/DBListEventRec.h"
#include "listview/ListViewV.h"
#include "platform/widgets/Fonts.h"

#include <vector>

TPanelDBList::TPanelDBList(TComponent* AOwner, TDBList* List) : TPanel(AOwner)
{
    ListEvents = new TDBListEventRec(List);
    ListEvents->OnAdd = [this](TObject* Sender, TObject* Arg) { ListAdded(Sender, Arg); };
    ListEvents->OnDelete = [this](TObject* Sender, TObject* Arg) { ListDeleted(Sender, Arg); };
    ListEvents->OnClear = [this](TObject* Sender, TObject* Arg) { ListCleared(Sender, Arg); };
    ListEvents->OnChange = [this](TObject* Sender, TObject* Arg) { ListChanged(Sender, Arg); };
    ListView = new TListViewV(this);
    ListView->SetParent(this);
    ListView->SetAlign(alClient);
    ListView->OnDrawCell = [this](TCanvas* Canvas, int ACol, int ARow, const QRect& Rect, TOwnerDrawState State) {
        ListViewDrawCell(Canvas, ACol, ARow, Rect, State);
    };
    ListView->DrawStyle = dsOwnerDraw;
    // A character height of 16 pixels, in a face that holds Japanese; header
    // and rows take the view's font.
    ListView->SetFont(JapaneseGothicFont(16));
}

TPanelDBList::~TPanelDBList()
{
    delete ListView;
    ListView = nullptr;
    delete ListEvents;
    ListEvents = nullptr;
}

int TPanelDBList::ItemIndex() const
{
    return ListView->ItemIndex();
}

void TPanelDBList::SetItemIndex(int Value)
{
    ListView->SetItemIndex(Value);
}

void TPanelDBList::AddColumn(const AnsiString& Caption, int Width, bool Fixed)
{
    // Add starts the column at width 50 with its header cell in place, so the caption and width
    // set next show there at once.
    TListViewVColumn* column = ListView->Columns->Add();
    column->SetCaption(Caption);
    column->SetWidth(Width);
    column->Fixed = Fixed;
}

void TPanelDBList::ClearColumns()
{
    ListView->Columns->Clear();
}

void TPanelDBList::SaveSelection()
{
    SavedIndex = ItemIndex();
}

void TPanelDBList::RestoreSelection()
{
    // The selection is kept by row number, not by record: with row 3 selected, deleting row 1
    // selects what was row 4. A SavedIndex of -1 passes this test too, and the next step then
    // picks row 0 if there are rows.
    if (SavedIndex < ListView->Items->Count())
        SetItemIndex(SavedIndex);
    if (ItemIndex() == -1 && ListView->Items->Count() > 0)
        SetItemIndex(0);
}

void TPanelDBList::AddItem(TDBListItem* Record)
{
    SaveSelection();
    // The row exists before its Data is set, so a cell drawn in between gets a nullptr record.
    ListView->Items->Add()->Data = Record;
    RestoreSelection();
}

void TPanelDBList::AddItems(const TDBList& List)
{
    std::vector<TObject*> records;
    records.reserve(static_cast<std::size_t>(List.Count()));
    for (int i = 0; i < List.Count(); ++i)
        records.push_back(List.Items(i));
    SaveSelection();
    // One call for all rows updates the list box and bars once. Starting from an empty view,
    // SavedIndex is -1 and row 0 ends up selected.
    ListView->Items->AddData(records);
    RestoreSelection();
}

void TPanelDBList::DeleteItem(int Index)
{
    SaveSelection();
    ListView->Items->Delete(Index);
    RestoreSelection();
}

void TPanelDBList::RemoveItem(TDBListItem* Record)
{
    const int index = IndexOfData(Record);
    if (index != -1)
        DeleteItem(index);
}

void TPanelDBList::ClearItems()
{
    ListView->Items->Clear();
}

int TPanelDBList::IndexOfData(const TDBListItem* Record) const
{
    // Records are matched by address, and DataOf reads them without making row items, so a search
    // through a long list stays cheap in memory.
    for (int i = 0; i < ListView->Items->Count(); ++i)
        if (ListView->Items->DataOf(i) == Record)
            return i;
    return -1;
}

void TPanelDBList::ListAdded(TObject*, TObject* Arg)
{
    AddItem(dynamic_cast<TDBListItem*>(Arg));
}

void TPanelDBList::ListDeleted(TObject*, TObject* Arg)
{
    // The record is freed right after this notice, so every row showing it
    // goes, not just the first: a row left behind would draw a freed record.
    auto* record = dynamic_cast<TDBListItem*>(Arg);
    // Each pass deletes the first remaining match and the search starts again at row 0, since the
    // later rows have moved up.
    while (IndexOfData(record) != -1)
        RemoveItem(record);
}

void TPanelDBList::ListCleared(TObject*, TObject*)
{
    ClearItems();
}

void TPanelDBList::ListChanged(TObject*, TObject* Arg)
{
    // Many records came or went at once, with this one notice instead of one
    // per record: show the list afresh.
    if (auto* list = dynamic_cast<TDBList*>(Arg); list && TDBList::IsBulkChange(list, Arg))
        ReloadItems(list);
}

void TPanelDBList::ReloadItems(const TDBList* List)
{
    const int row = ItemIndex();
    // The selected record has to be noted before ClearItems drops the rows. Its pointer is only
    // compared below, not read through.
    const TObject* selected = row >= 0 && row < ListView->Items->Count() ? ListView->Items->DataOf(row) : nullptr;
    ClearItems();
    int keep = -1;
    std::vector<TObject*> records;
    records.reserve(static_cast<std::size_t>(List->Count()));
    for (int i = 0; i < List->Count(); ++i) {
        TDBListItem* record = List->Items(i);
        records.push_back(record);
        // There is no early exit, so when the record stands in the list twice the later position
        // is kept.
        if (record == selected)
            keep = i;
    }
    ListView->Items->AddData(records);
    // The selected record keeps its selection where it still stands.
    SavedIndex = keep >= 0 ? keep : row;
    RestoreSelection();
}

void TPanelDBList::ListViewDrawCell(TCanvas* Canvas, int ACol, int ARow, const QRect& Rect, TOwnerDrawState State)
{
    // DataOf leaves the row without an item, so painting a long list does not create one per
    // visible row. A row without Data reaches DrawCell as nullptr.
    TObject* data = ListView->Items->DataOf(ARow);
    DrawCell(Canvas, ACol, ARow, Rect, State, dynamic_cast<TDBListItem*>(data));
}
