#pragma once
// Record lists: records that describe their own fields, and owning lists of
// them that can mirror one table of the local database, announcing every
// change through a four-channel sender.

#include "events/MultiEvent.h"
#include "platform/core/AnsiStrings.h"
#include "platform/core/DateTime.h"
#include "platform/core/Persistent.h"

#include <cstdint>
#include <memory>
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

// One field definition: column name, type, key role and where the value lives.
// It points into its record and lives exactly as long as that record.
class TDBListParamItem : public TPersistent {
public:
    AnsiString FieldName;
    TDBListParamType DataType = ptString;
    TDBListKeyKind KeyKind = kkNone;
    std::int32_t Size = 0;  // ptString only: defined column size in characters
    AnsiString* StringRef = nullptr;
    std::int32_t* IntegerRef = nullptr;
    TDateTime* DateTimeRef = nullptr;
    bool* BooleanRef = nullptr;

    // Compares the values both definitions point at, by this one's DataType:
    // texts byte for byte (case counts), numbers and flags by value.
    bool SameValue(const TDBListParamItem* Other) const;
};

// The field definitions of one record, in column order; owns them.
class TDBListParamItems : public TObject {
public:
    TDBListParamItems() = default;
    ~TDBListParamItems() override;

    // Makes room for Count definitions at once.
    void Reserve(int Count);
    // Appends a new, empty definition and returns it.
    TDBListParamItem* Add();
    // Raises EListError for an index outside 0..Count-1.
    TDBListParamItem* Items(int Index) const;
    int Count() const { return static_cast<int>(items_.size()); }
    // Destroys every definition.
    void Clear();
    // Clear, and gives back the room as well.
    void Release();

private:
    std::vector<TDBListParamItem*> items_;
};

// Base of every stored record class. A record class declares its values as
// plain fields and registers each stored one in DefineParams, in column order.
// The definitions are made when they are first asked for, so that a list of
// many loaded records does not carry a set of definitions per record.
class TDBListItem : public TPersistent {
public:
    TDBListItem();
    ~TDBListItem() override;

    // The record's field definitions, made on first use.
    TDBListParamItems* Params() const;

    // Accepts any TDBListItem and copies nothing (record classes copy their
    // values); refuses every other source with EAssignError.
    void Assign(TPersistent* Source) override;

    // True when every key field (KeyKind not kkNone) has the same value in
    // Other, which must be of the same record class; true without key fields.
    bool SameKey(const TDBListItem* Other) const;
    // True when Other would be the same row: like SameKey, but a kkAuto field
    // makes it false.
    bool IsDuplicate(const TDBListItem* Other) const;

protected:
    // Registers the stored fields with the Add...Param calls below, in column order.
    virtual void DefineParams() {}

    void ReserveParams(int Count);
    void AddStringParam(const AnsiString& Name, AnsiString* Value, TDBListKeyKind KeyKind, std::int32_t Size);
    void AddIntegerParam(const AnsiString& Name, std::int32_t* Value, TDBListKeyKind KeyKind);
    void AddDateTimeParam(const AnsiString& Name, TDateTime* Value, TDBListKeyKind KeyKind);
    void AddBooleanParam(const AnsiString& Name, bool* Value, TDBListKeyKind KeyKind);

private:
    friend class TDBList;
    // Drops the definitions again; the next Params() makes them afresh.
    void ReleaseParams() const;

    mutable TDBListParamItems params_;
    mutable bool paramsDefined_ = false;
};

// The sender owned by each list: add (new record, already in the list),
// delete (record still in the list), clear (records still there), change
// (always the last notice of a changing operation).
class TDBListEventSend : public TMultiEventExSend {
};

// An owning list of records of one record class. With SyncDB every Add,
// Delete and DeleteAll is also carried out at once on the table TableName of
// the database file DataSource, each statement on its own short connection.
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

    // Creates the database file, the table and missing columns as needed;
    // false when any step failed. Never raises.
    bool PrepareDB();
    // Empties the list and reads every row of the table. False when the
    // database could not be opened; any later error raises EDatabaseError.
    bool Load();

    // For a list whose rows could not be read: from now on, with SyncDB,
    // every Add, Delete, Remove and DeleteAll raises EDatabaseError of task
    // Refuse with Reason's kind and file, and changes nothing. A change
    // against rows never read could store a second copy or delete rows the
    // list does not show.
    void RefuseChanges(const EDatabaseError& Reason);
    bool ChangesRefused() const { return refusal_ != nullptr; }

    // Statement texts, in the database's dialect.
    AnsiString ConnectionString() const;
    AnsiString ValueSQL(const TDBListParamItem* Param) const;
    AnsiString WhereSQL(const TDBListParamItem* Param) const;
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

    std::unique_ptr<TDBConnection> connection_;
    std::unique_ptr<TDBListEventSend> events_;
    std::vector<TDBListItem*> items_;
    std::shared_ptr<const EDatabaseError> refusal_;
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
