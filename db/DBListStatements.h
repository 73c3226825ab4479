#pragma once
// The statement texts of one list's table, in the database's dialect:
// double-quoted texts, numbers and #yyyy/mm/dd hh:nn:ss# date-times.

#include "db/DBListItem.h"

#include <vector>

class TDBListStatements {
public:
    explicit TDBListStatements(AnsiString TableName) : table_(std::move(TableName)) {}

    const AnsiString& TableName() const { return table_; }

    // The literal of one field value of Item.
    static AnsiString ValueSQL(const TDBListItem* Item, const TDBListParamItem* Param);
    // "<field> = <literal>".
    static AnsiString WhereSQL(const TDBListItem* Item, const TDBListParamItem* Param);

    // Inserts Item's row: every field but the kkAuto ones, in column order.
    AnsiString InsertSQL(const TDBListItem* Item) const;
    // Inserts Item's row unless the table holds a row with its key already;
    // InsertSQL for a record class without a key to compare.
    AnsiString InsertIfAbsentSQL(const TDBListItem* Item) const;
    // "DELETE FROM <table> WHERE <key terms>;": every row with Item's key.
    AnsiString DeleteSQL(const TDBListItem* Item) const;
    // Deletes the rows of all these records, as DeleteSQL for each would,
    // in as few statements as the records allow.
    std::vector<AnsiString> DeleteManySQL(const std::vector<TDBListItem*>& Records) const;
    AnsiString DeleteAllSQL() const;
    AnsiString SelectAllSQL() const;

private:
    AnsiString table_;
};
