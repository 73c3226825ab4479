#pragma once
// Whole rows of a stored list's table, taken out and put back exactly: every column as the
// file holds it, also the values another program wrote there. Each change runs in one
// transaction, and the list follows it with its usual notices. The ground of the steps a
// user can take back.

#include "platform/core/AnsiStrings.h"
#include "platform/core/Exceptions.h"
#include "platform/database/StoredValue.h"

#include <memory>
#include <vector>

class TDBList;
class TDBListItem;

// Rows of one table, every column as stored, and beside each row the record it reads as.
struct TDBRowSet {
    TDBRowSet();
    ~TDBRowSet();
    TDBRowSet(TDBRowSet&&) noexcept;
    TDBRowSet& operator=(TDBRowSet&&) noexcept;

    std::vector<AnsiString> Columns;
    std::vector<std::vector<TDBValue>> Rows;  // values in the order of Columns
    std::vector<std::unique_ptr<TDBListItem>> Records;  // one per row

    int Count() const { return static_cast<int>(Rows.size()); }
};

// The stored rows are no longer those a step left: another program changed them meanwhile.
// Nothing was changed.
class EDBRowsChanged : public Exception {
public:
    using Exception::Exception;
};

// Each of these is all or nothing, like the list's own bulk changes: on an error the table
// and the list stay as they were and the error reaches the caller (EDatabaseError, or the
// list's refusal when its rows could not be read). One record changes the list by one
// add or delete notice, more by one bulk change notice (TDBList::IsBulkChange).

// Stores a copy of every source not stored yet (as TDBList::AddMany) and returns the rows
// as they are now stored.
TDBRowSet StoreRecords(TDBList& List, const std::vector<TDBListItem*>& Sources);
// Deletes every stored row with the key of a record of the list that one of Items has (as
// TDBList::RemoveMany) and returns the rows as they were.
TDBRowSet TakeRows(TDBList& List, const std::vector<const TDBListItem*>& Items);
// Puts Rows back, exactly; raises EDBRowsChanged when a row with one of their keys is
// stored already.
void PutBackRows(TDBList& List, const TDBRowSet& Rows);
// Deletes Rows again; raises EDBRowsChanged unless the rows stored with their keys are
// exactly Rows.
void TakeBackRows(TDBList& List, const TDBRowSet& Rows);
