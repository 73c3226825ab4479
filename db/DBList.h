#pragma once
// Record lists: owning lists of stored records that can mirror one table of
// the local database, announcing every change through a four-channel sender.

#include "db/DBListItem.h"
#include "db/DBListStatements.h"
#include "events/MultiEvent.h"
#include "platform/core/AnsiStrings.h"
#include "platform/core/Persistent.h"
#include "platform/database/Connection.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

class EDatabaseError;
class TDBConnection;
class TDBListBound;
class TDBListKeyIndex;

// The sender owned by each list: add (new record, already in the list),
// delete (record still in the list), clear (records still there), change
// (always the last notice of a changing operation).
class TDBListEventSend : public TMultiEventExSend {
};

// An owning list of records of one record class. With SyncDB every Add,
// Delete and DeleteAll is also carried out at once on the table TableName of
// the database file DataSource, each statement on its own short connection,
// or on the connection the list was given to share (ShareConnection), which
// stays open; ReplaceAll, AddMany and RemoveMany carry out all their
// statements in one transaction. Rows are inserted, deleted by key and read
// through statements prepared once and bound.
//
// Searches by key go through an index that follows every change the list
// makes. The key fields of a record in the list are therefore not changed in
// place, except those of a record that AddNew has just made (the index is
// made afresh at the next search).
class TDBList : public TPersistent {
public:
    TDBList();
    // Stops talking to the table, clears (notices still go out), then releases
    // the connection and the sender.
    ~TDBList() override;

    // Name of the list's table; set by the concrete list.
    AnsiString TableName;
    // Full path of the database file; set by the concrete list.
    AnsiString DataSource;
    // Storage provider name; "Microsoft.Jet.OLEDB.4.0" after creation.
    AnsiString Provider;
    // False after creation: a plain in-memory list.
    bool SyncDB = false;

    // The list's change notices; nil only while the list is being destroyed.
    TDBListEventSend* Events() const { return events_.get(); }

    int Count() const { return static_cast<int>(items_.size()); }
    // Room for Count records in all, so that adding up to them never moves
    // the list; changes nothing else.
    void Reserve(int Count);
    // Raises EListError for an index outside 0..Count-1.
    TDBListItem* Items(int Index) const;
    // Position of this very record in the list; -1 when it is not there.
    int IndexOf(const TDBListItem* Item) const;

    // A new record of the list's record class, in no list yet.
    virtual TDBListItem* NewItem() const = 0;

    // Appends a copy of Source; Source stays with the caller. With SyncDB a
    // duplicate is refused (nil, nothing happens) and the row is inserted
    // first; a database error leaves the list unchanged and reaches the caller.
    TDBListItem* Add(TDBListItem* Source);
    // Appends a new, empty record (never written to the table).
    TDBListItem* AddNew();
    // Removes and destroys the record at Index. With SyncDB its row is
    // deleted first; when that fails, nothing changes and nothing is sent.
    void Delete(int Index);
    // Deletes the first record whose key equals Item's; nothing when none.
    void Remove(const TDBListItem* Item);
    // Destroys every record; never touches the table.
    virtual void Clear();
    // With SyncDB empties the table, then Clear.
    void DeleteAll();
    // Index of the first record whose key equals Item's; -1 when none.
    int IndexOfKey(const TDBListItem* Item) const;
    // Index of the first record of which Item would be a duplicate row; -1 when none.
    int IndexOfDuplicate(const TDBListItem* Item) const;

    // DeleteAll followed by Add of every record of Source in its order, with
    // the same rows, results and notices (clear, change, then add and change
    // for each record taken), but all or nothing: with SyncDB every statement
    // runs in one transaction, and on an error the list, the table and the
    // receivers stay as they were and the error reaches the caller.
    void ReplaceAll(const TDBList* Source);

    // Bulk changes for many records at once (ticking or unticking a whole
    // list). Each is all or nothing: with SyncDB every statement runs in one
    // transaction; on an error the list and the table stay as they were, no
    // notice goes out, and the one error reaches the caller. When something
    // changed, receivers get ONE notice: change with Arg = this list (see
    // IsBulkChange), and no add or delete notice for single records; a viewer
    // then reads the whole list again. Records leave the list before that
    // notice and are destroyed right after it.
    //
    // AddMany: as Add for each of Sources in order (nil entries are skipped):
    // copies are appended; with SyncDB a source that duplicates a stored
    // record, or one added earlier in the same call, is refused. Returns the
    // new records, one entry per source (nil where refused).
    std::vector<TDBListItem*> AddMany(const std::vector<TDBListItem*>& Sources);
    // As Remove for each of Items in order: each takes the first record with
    // its key that is still in the list. Returns how many records went.
    int RemoveMany(const std::vector<const TDBListItem*>& Items);
    // True for the change notice that ends AddMany or RemoveMany of List.
    static bool IsBulkChange(const TDBList* List, const TObject* Arg) { return Arg && Arg == List; }

    // For rows that have been written to, or deleted from, the table already (in a
    // transaction of the caller's, say): the list follows them in memory only, never
    // touching the table, also when its changes are refused. One record is announced as
    // Add or Delete announces it, more as AddMany or RemoveMany (one bulk change notice).
    // AddInMemory appends a copy of each source (nil entries skipped) and returns the
    // copies; RemoveInMemory takes, for each item, the first record with its key still in
    // the list and returns how many went.
    std::vector<TDBListItem*> AddInMemory(const std::vector<TDBListItem*>& Sources);
    int RemoveInMemory(const std::vector<const TDBListItem*>& Items);

    // Creates the database file, the table and missing columns as needed;
    // false when any step failed. Never raises.
    bool PrepareDB();
    // From now on every statement runs on Connection (its owner keeps it
    // until the list is gone), opened when needed and never closed by the
    // list, so that its prepared statements are kept between calls.
    void ShareConnection(TDBConnection* Connection);
    // Empties the list and reads every row of the table. False when the
    // database could not be opened; any later error raises EDatabaseError.
    bool Load();
    // Reads every row of the table as Load does, but hands each record to
    // Row and keeps none: the list stays as it is. For a reader that looks
    // at each row once (an export). The record is one, filled anew for each
    // row: Row must not keep it. False when the database could not be
    // opened; any later error raises EDatabaseError.
    bool ReadEach(const std::function<void(const TDBListItem& Record)>& Row);
    // Reads every row of the table again, for a table another program may
    // have changed. When the rows differ from the records held, the records
    // are replaced and receivers get ONE notice: change with Arg = this list
    // (see IsBulkChange); the old records are destroyed right after it. Rows
    // equal to the records held change nothing and send nothing. False when
    // the database could not be opened; on any error the list stays as it was
    // and the error reaches the caller.
    bool Reload();

    // For a list whose rows could not be read: from now on, with SyncDB,
    // every Add, Delete, Remove, DeleteAll, ReplaceAll, AddMany and RemoveMany
    // raises EDatabaseError of task Refuse with Reason's kind and file, and
    // changes nothing. A change against rows never read could store a second
    // copy or delete rows the list does not show.
    void RefuseChanges(const EDatabaseError& Reason);
    bool ChangesRefused() const { return refusal_ != nullptr; }

    // "Provider=...;Data Source=...;" of the list's file, for callers that
    // speak connection strings; the list itself names its file directly.
    AnsiString ConnectionString() const;
    // Provider and DataSource as they are, for TDBConnection::SetTarget.
    TDBConnectionParams Target() const { return {Provider, DataSource}; }
    // The statement texts of the list's table.
    TDBListStatements Statements() const { return TDBListStatements(TableName); }

protected:
    void DoAdd(TDBListItem* Item);
    void DoDelete(TDBListItem* Item);
    void DoClear();
    void DoChange();

private:
    // Inserts Item's row; false (nothing stored) when it would be a duplicate
    // of a record in the list.
    bool InsertRecord(const TDBListItem* Item);
    // Steps the select of every row and gives each to Row (Load's reading
    // and ReadEach's); false when the file could not be opened.
    bool readRows(const std::function<void(const TDBListBound& Rows)>& Row);
    // False when the file could not be opened.
    bool OpenDB();
    void CloseDB();
    // The connection statements run on.
    TDBConnection& connection() const;
    // The prepared statements on the open connection.
    TDBListBound& bound();
    // Runs one statement on its own opening and closing of the connection.
    void ExecuteStatement(const AnsiString& Sql);
    // Runs the statements in one transaction on one opening of the
    // connection; on any error rolls back, closes and raises.
    void ExecuteInTransaction(const std::vector<AnsiString>& Statements);
    // The same with Work running inside the transaction.
    void inTransaction(const std::function<void()>& Work);
    // Raises the refusal of RefuseChanges, if any.
    void checkChangesAllowed() const;

    // Appends a record the list owns from now on, keeping order and index.
    void append(TDBListItem* Item);
    // Announces the delete of Item, a record of the list, then takes it out and frees it.
    void dropOne(TDBListItem* Item);
    // Takes Chosen (records of the list) out, sends the one bulk change notice, then
    // frees them.
    void dropMany(const std::vector<TDBListItem*>& Chosen);
    // The first record with the key of each of Items, each record once.
    std::vector<TDBListItem*> firstOfEachKey(const std::vector<const TDBListItem*>& Items) const;
    // The first record whose key equals Item's (Duplicate: of which Item
    // would be a duplicate row), skipping those in Skip; nil when none.
    TDBListItem* findFirst(const TDBListItem* Item, bool Duplicate,
                           const std::unordered_set<const TDBListItem*>* Skip) const;
    // The index when the list's records allow one (made on demand); nil to scan.
    TDBListKeyIndex* keyIndex() const;
    void dropIndex() const;

    std::unique_ptr<TDBConnection> connection_;
    TDBConnection* shared_ = nullptr;
    std::unique_ptr<TDBListBound> bound_;
    std::unique_ptr<TDBListEventSend> events_;
    std::vector<TDBListItem*> items_;
    std::shared_ptr<const EDatabaseError> refusal_;
    std::uint64_t nextOrder_ = 1;
    mutable std::unique_ptr<TDBListKeyIndex> index_;
};
