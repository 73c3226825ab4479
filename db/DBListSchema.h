#pragma once
// Makes what stored lists need in their database file: the file, each list's
// table, and every column of its record class that the table lacks, all in
// one transaction, reading the file's tables once. Nothing is ever dropped
// or rebuilt; columns no definition names are left alone.

#include "db/DBListItem.h"
#include "platform/database/Connection.h"

#include <vector>


// One list's table: its name and its record class's columns (kept by the caller).
struct TDBListTable {
    AnsiString TableName;
    const TDBListParamItems* Params;
};

class TDBListSchema {
public:
    // Target names the file, TableName the table, Params the record class's
    // columns (kept by the caller).
    TDBListSchema(TDBConnectionParams Target, const AnsiString& TableName, const TDBListParamItems* Params);

    // Prepares the one table on a connection of its own (see PrepareAll).
    bool Prepare() const;

    // On Connection (its target set; opened here, left open when
    // the file opens): makes the file when it does not exist, with the
    // application id and every table whole, in one transaction; else adds
    // the tables the file lacks (letter case aside) and the columns the
    // tables lack, in one transaction. When that transaction is refused,
    // each change is tried on its own, and a refused one is skipped (reading
    // the table then fails on it). False when the file could not be opened
    // or made, or a table is still missing. Never raises.
    static bool PrepareAll(TDBConnection& Connection, const AnsiString& DataSource,
                           const std::vector<TDBListTable>& Tables);

private:
    TDBConnectionParams target_;
    TDBListTable table_;
};
