/*
 * Brings a database file up to the tables and columns that the record classes define. PrepareAll
 * creates a missing file with the whole schema; otherwise it opens the file, reads what is there,
 * and collects the statements for what is lacking. It runs them together, or one by one if that
 * fails, then reads the tables again to decide the result. Failures raised as Exception become
 * false.
 */
#include "db/DBListSchema.h"

#include "platform/core/Exceptions.h"
#include "platform/database/Catalog.h"
#include "platform/database/Connection.h"

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <system_error>
#include <utility>

namespace {

// SQLite's placeholder of a table made without columns by the catalog; it
// goes once a real column is there.
constexpr std::string_view PlaceholderColumn = "pemvik_placeholder_";

std::string columnSql(const TDBListParamItem* Param)
{
    std::string type;
    switch (Param->DataType) {
    case ptString:
        type = ColumnTypeSql(adVarWChar, Param->Size);
        break;
    case ptInteger:
        type = ColumnTypeSql(adInteger);
        break;
    case ptDateTime:
        type = ColumnTypeSql(adDBTimeStamp);
        break;
    case ptBoolean:
        type = ColumnTypeSql(adBoolean);
        break;
    }
    return QuoteSqlName(Param->FieldName) + " " + type;
}

std::string createTableSql(const TDBListTable& Table)
{
    std::string columns;
    for (int i = 0; i < Table.Params->Count(); ++i)
        columns += (columns.empty() ? "" : ", ") + columnSql(Table.Params->Items(i));
    return "CREATE TABLE " + QuoteSqlName(Table.TableName) + " (" + columns + ")";
}

// SQLite ignores case in names, so both sides are folded before comparing; otherwise a column Name
// stored as NAME would be added again and refused.
std::string folded(std::string_view Name) { return UpperCase(Name); }

// Every table of the open file with its columns, names folded to capitals.
std::map<std::string, std::set<std::string>> readTables(TDBConnection& Connection)
{
    std::map<std::string, std::set<std::string>> tables;
    int affected = 0;
    // The LEFT JOIN keeps a table for which no columns are listed, as one row with a null c. It
    // then gets an empty set and still counts as existing.
    std::unique_ptr<TDBRecordset> rows =
        Connection.Execute("SELECT m.name AS t, p.name AS c FROM sqlite_schema AS m "
                           "LEFT JOIN pragma_table_info(m.name) AS p WHERE m.type = 'table'",
                           affected);
    while (!rows->Eof()) {
        auto& columns = tables[folded(rows->Fields("t").AsString())];
        if (!rows->Fields("c").IsNull())
            columns.insert(folded(rows->Fields("c").AsString()));
        rows->MoveNext();
    }
    return tables;
}

}  // namespace

TDBListSchema::TDBListSchema(TDBConnectionParams Target, const AnsiString& TableName, const TDBListParamItems* Params)
    : target_(std::move(Target)), table_{TableName, Params}
{
}

bool TDBListSchema::Prepare() const
{
    TDBConnection connection;
    try {
        // A target that is refused counts as not prepared, before any file is touched.
        connection.SetTarget(target_);
    } catch (const Exception&) {
        return false;
    }
    return PrepareAll(connection, target_.DataSource, {table_});
}

bool TDBListSchema::PrepareAll(TDBConnection& Connection, const AnsiString& DataSource,
                               const std::vector<TDBListTable>& Tables)
{
    try {
        std::error_code ec;
        // If the check itself fails, ec is set and the file's absence is not certain, so creation
        // is skipped and opening is tried.
        if (!std::filesystem::exists(std::filesystem::path(DataSource), ec) && !ec) {
            std::vector<std::string> schema;
            for (const TDBListTable& t : Tables)
                schema.push_back(createTableSql(t));
            try {
                Connection.CreateNew(schema);
                return true;
            } catch (const Exception&) {
                // Made by someone else meanwhile, or not at all: opening tells.
            }
        }
        // The caller may hand over a connection that is already open.
        if (!Connection.Connected())
            Connection.Open();
        const auto existing = readTables(Connection);
        std::vector<std::string> changes;
        for (const TDBListTable& t : Tables) {
            const auto found = existing.find(folded(t.TableName));
            // A missing table is created with all its columns, so it needs no column changes.
            if (found == existing.end()) {
                changes.push_back(createTableSql(t));
                continue;
            }
            const std::string table = QuoteSqlName(t.TableName);
            for (int i = 0; i < t.Params->Count(); ++i)
                if (!found->second.count(folded(t.Params->Items(i)->FieldName)))
                    changes.push_back("ALTER TABLE " + table + " ADD COLUMN " + columnSql(t.Params->Items(i)));
            // Queued after the added columns, because SQLite refuses to drop a table's only
            // column. A table holding just the placeholder, with fields A and B, gets ADD A, ADD
            // B, then DROP.
            if (found->second.count(folded(PlaceholderColumn)))
                changes.push_back("ALTER TABLE " + table + " DROP COLUMN " + QuoteSqlName(PlaceholderColumn));
        }
        if (changes.empty())
            return true;
        try {
            // One transaction applies all the changes or none, so the retry below can start again
            // from the first.
            Connection.ExecuteSchemaInTransaction(changes);
        } catch (const Exception&) {
            // One refused change must not stop the others.
            for (const std::string& sql : changes) {
                // A refusal is passed over here, for instance when another program has added the
                // same column meanwhile.
                try {
                    Connection.ExecuteSchema(sql);
                } catch (const Exception&) {
                }
            }
        }
        // Read afresh, since refusals above were swallowed. Only the tables count: a column that
        // could not be added does not make the result false.
        const auto now = readTables(Connection);
        for (const TDBListTable& t : Tables)
            if (!now.count(folded(t.TableName)))
                return false;
        return true;
    } catch (const Exception&) {
        return false;
    }
}
