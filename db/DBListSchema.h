#pragma once
// Makes what a stored list needs in its database file: the file, the list's
// table, and every column of its record class that the table lacks. Nothing
// is ever dropped or rebuilt; columns no definition names are left alone.

#include "db/DBListItem.h"

class TDBTable;

class TDBListSchema {
public:
    // ConnectionString and DataSource name the file, TableName the table,
    // Params the record class's columns; all are kept by the caller and must
    // outlive the schema object.
    TDBListSchema(const AnsiString& ConnectionString, const AnsiString& DataSource, const AnsiString& TableName,
                  const TDBListParamItems* Params);

    // Makes the file when it does not exist, the table when the file has
    // none of that name (letter case aside), then the missing columns (a
    // column refused is skipped; reading the table then fails on it). False
    // when the file could not be opened or the table made. Never raises.
    bool Prepare() const;

private:
    // A file that cannot be made is left to the next step, which then fails.
    void createDatabase() const;
    void createTable() const;
    void createFields() const;
    void appendColumn(const TDBListParamItem* Param, TDBTable* Table) const;

    const AnsiString& connectionString_;
    const AnsiString& dataSource_;
    const AnsiString& tableName_;
    const TDBListParamItems* params_;
};
