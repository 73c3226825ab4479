#pragma once
// Record lists: records that describe their own fields, and owning lists of
// them that can mirror one table of the local database, announcing every
// change through a four-channel sender.

#include "events/MultiEvent.h"
#include "platform/core/AnsiStrings.h"
#include "platform/core/BlockPool.h"
#include "platform/core/DateTime.h"
#include "platform/core/Persistent.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <type_traits>
#include <unordered_set>
#include <string_view>
#include <vector>

class EDatabaseError;
class TDBConnection;
class TDBRecordset;
class TDBTable;

// Data type of one field; the value decides the column type.
enum TDBListParamType : std::uint8_t {
    ptString = 1,
    ptInteger = 2,
    ptDateTime = 3,
    ptBoolean = 4,
};

// Role of one field in the record's key.
enum TDBListKeyKind : std::uint8_t {
    kkNone = 0,
    kkKey1 = 1,
    kkKey2 = 2,  // the same as kkKey1 everywhere
    kkAuto = 3,  // part of the key, but never written and never a duplicate
};

class TDBListItem;

// One field definition of a record class: column name, type, key role, and
// which member of the record holds the value. Every record of the class
// shares it (see TDBListParamItems); the value of one record is reached as
// Record->*StringRef and so on.
class TDBListParamItem {
public:
    AnsiString FieldName;
    TDBListParamType DataType = ptString;
    TDBListKeyKind KeyKind = kkNone;
    std::int32_t Size = 0;  // ptString only: defined column size in characters
    // The member that holds the value; only the one of DataType is set.
    AnsiString TDBListItem::*StringRef = nullptr;
    std::int32_t TDBListItem::*IntegerRef = nullptr;
    TDateTime TDBListItem::*DateTimeRef = nullptr;
    bool TDBListItem::*BooleanRef = nullptr;

    // Compares this field of Mine with the field OtherParam of Other, by this
    // definition's DataType: texts byte for byte (case counts), numbers and
    // flags by value; false when OtherParam holds no value of that type.
    bool SameValue(const TDBListItem* Mine, const TDBListParamItem* OtherParam, const TDBListItem* Other) const;
    // The same, for two records of this definition's record class.
    bool SameValue(const TDBListItem* Mine, const TDBListItem* Other) const { return SameValue(Mine, this, Other); }
};

// Definitions of each kind, for a member of a record class Item.
template <class Item>
TDBListParamItem StringParam(AnsiString Name, AnsiString Item::*Value, TDBListKeyKind KeyKind, std::int32_t Size)
{
    static_assert(std::is_base_of_v<TDBListItem, Item>);
    TDBListParamItem p{std::move(Name), ptString, KeyKind, Size};
    p.StringRef = static_cast<AnsiString TDBListItem::*>(Value);
    return p;
}
template <class Item>
TDBListParamItem IntegerParam(AnsiString Name, std::int32_t Item::*Value, TDBListKeyKind KeyKind)
{
    static_assert(std::is_base_of_v<TDBListItem, Item>);
    TDBListParamItem p{std::move(Name), ptInteger, KeyKind, 0};
    p.IntegerRef = static_cast<std::int32_t TDBListItem::*>(Value);
    return p;
}
template <class Item>
TDBListParamItem DateTimeParam(AnsiString Name, TDateTime Item::*Value, TDBListKeyKind KeyKind)
{
    static_assert(std::is_base_of_v<TDBListItem, Item>);
    TDBListParamItem p{std::move(Name), ptDateTime, KeyKind, 0};
    p.DateTimeRef = static_cast<TDateTime TDBListItem::*>(Value);
    return p;
}
template <class Item>
TDBListParamItem BooleanParam(AnsiString Name, bool Item::*Value, TDBListKeyKind KeyKind)
{
    static_assert(std::is_base_of_v<TDBListItem, Item>);
    TDBListParamItem p{std::move(Name), ptBoolean, KeyKind, 0};
    p.BooleanRef = static_cast<bool TDBListItem::*>(Value);
    return p;
}

// The field definitions of one record class, in column order: made once and
// shared by every record of the class, e.g.
//   static const TDBListParamItems params{IntegerParam("No", &TMyItem::No, kkKey1), ...};
class TDBListParamItems {
public:
    TDBListParamItems(std::initializer_list<TDBListParamItem> Items);
    TDBListParamItems(const TDBListParamItems&) = delete;
    TDBListParamItems& operator=(const TDBListParamItems&) = delete;

    // Raises EListError for an index outside 0..Count-1.
    const TDBListParamItem* Items(int Index) const;
    int Count() const { return static_cast<int>(items_.size()); }
    // True when a field is kkAuto: no record of the class is ever a duplicate.
    bool HasAutoKey() const { return hasAutoKey_; }
    // Positions of the key fields (KeyKind not kkNone), in column order.
    const std::vector<int>& KeyFields() const { return keyFields_; }

private:
    std::vector<TDBListParamItem> items_;
    std::vector<int> keyFields_;
    bool hasAutoKey_ = false;
};

// Base of every stored record class. A record class declares its values as
// plain fields and answers Params() with its one table of definitions.
class TDBListItem : public TPersistent {
public:
    TDBListItem();
    ~TDBListItem() override;

    // Records come from a pool of their own: a long list then touches a few
    // large pages instead of thousands of small ones.
    static void* operator new(std::size_t Size) { return AllocateBlock(Size); }
    static void operator delete(void* Block, std::size_t Size) noexcept { FreeBlock(Block, Size); }

    // The field definitions of the record's class, shared by all its records;
    // the base class has none.
    virtual const TDBListParamItems* Params() const;

    // Accepts any TDBListItem and copies nothing (record classes copy their
    // values); refuses every other source with EAssignError.
    void Assign(TPersistent* Source) override;

    // True when every key field (KeyKind not kkNone) has the same value in
    // Other, which must be of the same record class; true without key fields.
    bool SameKey(const TDBListItem* Other) const;
    // True when Other would be the same row: like SameKey, but a kkAuto field
    // makes it false.
    bool IsDuplicate(const TDBListItem* Other) const;

private:
    friend class TDBList;
    // Place in the list's order of appending; the list's records are sorted by it.
    std::uint64_t order_ = 0;
};

// The sender owned by each list: add (new record, already in the list),
// delete (record still in the list), clear (records still there), change
// (always the last notice of a changing operation).
class TDBListEventSend : public TMultiEventExSend {
};

class TDBListKeyIndex;

// An owning list of records of one record class. With SyncDB every Add,
// Delete and DeleteAll is also carried out at once on the table TableName of
// the database file DataSource, each statement on its own short connection;
// ReplaceAll, AddMany and RemoveMany carry out all their statements in one
// transaction.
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

    // Creates the database file, the table and missing columns as needed;
    // false when any step failed. Never raises.
    bool PrepareDB();
    // Empties the list and reads every row of the table. False when the
    // database could not be opened; any later error raises EDatabaseError.
    bool Load();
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

    // Statement texts, in the database's dialect.
    AnsiString ConnectionString() const;
    AnsiString ValueSQL(const TDBListItem* Item, const TDBListParamItem* Param) const;
    AnsiString WhereSQL(const TDBListItem* Item, const TDBListParamItem* Param) const;
    AnsiString InsertSQL(const TDBListItem* Item) const;
    // "DELETE FROM <table> WHERE <key terms>;" for the record at Index.
    AnsiString DeleteSQL(int Index) const;

protected:
    void DoAdd(TDBListItem* Item);
    void DoDelete(TDBListItem* Item);
    void DoClear();
    void DoChange();

    bool InsertRecord(const TDBListItem* Item);
    bool DeleteRecord(int Index);
    bool DeleteAllRecords();
    bool OpenDB();
    bool CloseDB();
    bool CreateDatabase();
    bool CreateTable();
    bool CreateFields();
    bool AppendColumn(const TDBListParamItem* Param, TDBTable* Table);
    void ReadRecord(TDBListItem* Item, TDBRecordset* Recordset);

    TDBConnection* Connection() const { return connection_.get(); }

private:
    // Runs one statement on its own opening and closing of the connection.
    void ExecuteStatement(const AnsiString& Sql);
    // Raises the refusal of RefuseChanges, if any.
    void checkChangesAllowed() const;
    // Runs the statements in one transaction on one opening of the
    // connection; on any error rolls back, closes and raises.
    void ExecuteInTransaction(const std::vector<AnsiString>& Statements);
    AnsiString deleteSQLFor(const TDBListItem* Item) const;
    // Statements that delete the rows of all these records, a group of keys each.
    std::vector<AnsiString> deleteManySQL(const std::vector<TDBListItem*>& Records) const;

    // Appends a record the list owns from now on, keeping order and index.
    void append(TDBListItem* Item);
    // The first record whose key equals Item's (Duplicate: of which Item
    // would be a duplicate row), skipping those in Skip; nil when none.
    TDBListItem* findFirst(const TDBListItem* Item, bool Duplicate,
                           const std::unordered_set<const TDBListItem*>* Skip) const;
    // The index when the list's records allow one (made on demand); nil to scan.
    TDBListKeyIndex* keyIndex() const;
    void dropIndex() const;

    std::unique_ptr<TDBConnection> connection_;
    std::unique_ptr<TDBListEventSend> events_;
    std::vector<TDBListItem*> items_;
    std::shared_ptr<const EDatabaseError> refusal_;
    std::uint64_t nextOrder_ = 1;
    mutable std::unique_ptr<TDBListKeyIndex> index_;
};

// Receives the notices of the data module's channel list (DM->TvBroadcastItems()).
// The owner sets OnAdd, OnDelete, OnClear and OnChange; Sender is this receiver.
class TDBListEventRec : public TMultiEventExRec {
public:
    // Attaches to the channel list of the global data module, which must exist.
    TDBListEventRec();
    // Attaches to the notices of List instead.
    explicit TDBListEventRec(TDBList* List);
    // Detaches from the list's senders that still hold it.
    ~TDBListEventRec() override;

private:
    void attach(TDBList* List);

    // The senders attached to, compared only: the list may already be gone.
    std::vector<TMultiEventSend*> senders_;
};
