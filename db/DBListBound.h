#pragma once
// A stored list's own statements, prepared once on its open connection and
// run again with each record's values bound: the insert of a row (also one
// that looks for the row's key first), the delete
// of the rows with a record's key, and the select of every column in the
// record class's order, read by position.

#include "db/DBListItem.h"

#include <memory>
#include <vector>

class TDBConnection;
class TDBStatement;

class TDBListBound {
public:
    // Statements on Connection (open, outliving this) for table TableName of
    // the record class of Params; each is prepared when first used.
    TDBListBound(TDBConnection& Connection, AnsiString TableName, const TDBListParamItems* Params);
    ~TDBListBound();
    TDBListBound(const TDBListBound&) = delete;
    TDBListBound& operator=(const TDBListBound&) = delete;

    const TDBConnection& Connection() const { return connection_; }

    // Inserts Item's row: every field but the kkAuto ones. Raises EDatabaseError.
    void Insert(const TDBListItem* Item);
    // Inserts Item's row unless the table holds a row with its key already
    // (the look and the insert are one statement); Insert for a record class
    // with a kkAuto field or without key fields. Raises EDatabaseError.
    void InsertIfAbsent(const TDBListItem* Item);
    // Deletes every row with Item's key; false (nothing run) when the record
    // class has no key fields. Raises EDatabaseError.
    bool Delete(const TDBListItem* Item);
    // Runs the select; Next steps to each row, Read fills a record from it.
    // A null date-time leaves Item's value as it is, or with Blank gives it
    // Blank's: for one record filled again for every row.
    void Select();
    bool Next();
    void Read(TDBListItem* Item, const TDBListItem* Blank = nullptr) const;

private:
    void bind(TDBStatement& Statement, int Index, const TDBListItem* Item, const TDBListParamItem* Param) const;

    TDBConnection& connection_;
    AnsiString table_;
    const TDBListParamItems* params_;
    std::unique_ptr<TDBStatement> insert_;
    std::unique_ptr<TDBStatement> insertIfAbsent_;
    std::unique_ptr<TDBStatement> delete_;
    std::unique_ptr<TDBStatement> select_;
    std::vector<const TDBListParamItem*> selected_;  // the select's columns in order
};
