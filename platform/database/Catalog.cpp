#include "platform/database/Catalog.h"

#include "platform/core/CodePage.h"
#include "platform/core/Exceptions.h"
#include "platform/database/Connection.h"

#include <sqlite3.h>

#include <string>

namespace {

// SQLite cannot hold a table without columns; a table appended without any
// carries this one until its first real column arrives. It never shows among
// the table's columns.
constexpr std::string_view PlaceholderColumn = "pemvik_placeholder_";

AnsiString fromUtf8(const unsigned char* text)
{
    return text ? Utf8ToCp932Lossy(reinterpret_cast<const char*>(text)) : AnsiString();
}

// Reverses ColumnTypeSql, whatever the case of the declared type: "varchar(40)" has "(" at 7 and
// ")" at 10, so the two characters between give size 40. A bare VARCHAR gets size 0, and any other
// declaration keeps Type 0, which ColumnTypeSql would refuse.
TDBColumn columnFromDeclared(AnsiString name, std::string declared)
{
    TDBColumn c;
    c.Name = std::move(name);
    const std::string type = UpperCase(declared);
    if (type.rfind("VARCHAR", 0) == 0) {
        c.Type = adVarWChar;
        const auto open = type.find('(');
        c.DefinedSize = open == std::string::npos ? 0 : StrToIntDef(type.substr(open + 1, type.find(')') - open - 1), 0);
    } else if (type == "INTEGER") {
        c.Type = adInteger;
    } else if (type == "DATETIME") {
        c.Type = adDBTimeStamp;
    } else if (type == "BOOLEAN") {
        c.Type = adBoolean;
    }
    return c;
}

// Ties a prepared statement to a scope, so that it is finalized also when next() throws. If
// preparing fails, the destructor does not run, but SQLite has then left no statement behind.
class Statement {
public:
    Statement(TDBConnection* connection, const std::string& sql) : connection_(connection)
    {
        if (sqlite3_prepare_v2(connection->Handle(), sql.c_str(), -1, &st_, nullptr) != SQLITE_OK)
            connection->Fail("Reading the tables failed");
    }
    ~Statement() { sqlite3_finalize(st_); }
    // A copy would finalize the same statement a second time.
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    bool next()
    {
        const int rc = sqlite3_step(st_);
        if (rc == SQLITE_ROW)
            return true;
        // Errors must not look like the end of the rows, or a locked file would seem to have fewer
        // tables.
        if (rc != SQLITE_DONE)
            connection_->Fail("Reading the tables failed");
        return false;
    }
    sqlite3_stmt* get() const { return st_; }

private:
    TDBConnection* connection_;
    sqlite3_stmt* st_ = nullptr;
};

}  // namespace

std::string QuoteSqlName(std::string_view Name)
{
    const std::string utf8 = Cp932ToUtf8Lossy(Name);
    std::string out = "\"";
    for (char c : utf8) {
        // A quote inside a name is doubled, so a"b becomes "a""b". In UTF-8 no byte of a multibyte
        // character equals the quote, so going byte by byte cannot split one.
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + "\"";
}

std::string ColumnTypeSql(int Type, int DefinedSize)
{
    switch (Type) {
    case adVarWChar:
        // A size of zero or less is declared as VARCHAR(255).
        return "VARCHAR(" + std::to_string(DefinedSize > 0 ? DefinedSize : 255) + ")";
    case adInteger:
        return "INTEGER";
    case adDBTimeStamp:
        return "DATETIME";
    case adBoolean:
        return "BOOLEAN";
    default:
        throw EDatabaseError("Unknown column type " + std::to_string(Type));
    }
}

// ---- TDBColumns

const TDBColumn& TDBColumns::Items(int Index) const
{
    if (Index < 0 || Index >= Count())
        throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
    return columns_[static_cast<std::size_t>(Index)];
}

void TDBColumns::Append(const AnsiString& Name, int Type, int DefinedSize)
{
    // Built first so that an unknown type throws before any SQL runs, also for a table that is not
    // in a catalog yet.
    const std::string typeSql = ColumnTypeSql(Type, DefinedSize);
    if (Name.empty())
        throw EDatabaseError("A column needs a name");
    for (const TDBColumn& c : columns_)
        if (SameText(c.Name, Name))
            throw EDatabaseError("The table \"" + table_->Name + "\" already has a column \"" + Name + "\"");
    // A table without a connection just collects its columns here; TDBTables::Append later creates
    // them all with the table.
    if (TDBConnection* connection = table_->connection_) {
        const std::string table = QuoteSqlName(table_->Name);
        connection->ExecuteSchema("ALTER TABLE " + table + " ADD COLUMN " + QuoteSqlName(Name) + " " + typeSql);
        if (table_->placeholder_) {
            connection->ExecuteSchema("ALTER TABLE " + table + " DROP COLUMN " + QuoteSqlName(PlaceholderColumn));
            table_->placeholder_ = false;
        }
    }
    TDBColumn column;
    column.Name = Name;
    column.Type = Type;
    column.DefinedSize = Type == adVarWChar ? DefinedSize : 0;
    columns_.push_back(std::move(column));
}

// ---- TDBTable

TDBTable::TDBTable() : columns_(this) {}

TDBTable::~TDBTable() = default;

// ---- TDBTables

TDBTable* TDBTables::Items(int Index) const
{
    if (Index < 0 || Index >= Count())
        throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
    // The list keeps ownership; the pointer is good until the tables are loaded again.
    return tables_[static_cast<std::size_t>(Index)].get();
}

TDBTable* TDBTables::Items(std::string_view Name) const
{
    for (const auto& t : tables_)
        if (SameText(t->Name, Name))
            return t.get();
    const std::string path = connection_ ? std::string(connection_->DataSource()) : std::string();
    // Worded like SQLite's own message for a missing table and given the same fault kind that
    // faultOf derives from it.
    throw EDatabaseError(TDatabaseFault::SchemaMissing, path, "no such table: " + std::string(Name),
                         "The database has no table \"" + std::string(Name) + "\"");
}

void TDBTables::Append(std::unique_ptr<TDBTable> Table)
{
    if (!connection_ || !connection_->Connected())
        throw EDatabaseError("The catalog has no open database");
    if (!Table || Table->Name.empty())
        throw EDatabaseError("A table needs a name");
    for (const auto& t : tables_)
        if (SameText(t->Name, Table->Name))
            throw EDatabaseError("The database already has a table \"" + Table->Name + "\"");
    // Builds a list such as "Id" INTEGER, "Name" VARCHAR(40). A column of unknown type throws
    // here, before the file is touched.
    std::string columns;
    for (const TDBColumn& c : Table->columns_.columns_) {
        if (!columns.empty())
            columns += ", ";
        columns += QuoteSqlName(c.Name) + " " + ColumnTypeSql(c.Type, c.DefinedSize);
    }
    const bool empty = columns.empty();
    if (empty)
        columns = QuoteSqlName(PlaceholderColumn) + " INTEGER";
    connection_->ExecuteSchema("CREATE TABLE " + QuoteSqlName(Table->Name) + " (" + columns + ")");
    // From here on the table counts as part of the file: with a connection set, its later columns
    // are added by ALTER TABLE. Had CREATE TABLE thrown, Table would be destroyed and the list
    // unchanged.
    Table->connection_ = connection_;
    Table->placeholder_ = empty;
    Table->type_ = "TABLE";
    tables_.push_back(std::move(Table));
}

void TDBTables::load(TDBConnection* Connection)
{
    connection_ = Connection;
    // Destroys the table objects of an earlier load, and with them every pointer Items has handed
    // out.
    tables_.clear();
    Statement list(Connection, "SELECT type, name FROM sqlite_schema WHERE type IN ('table', 'view') ORDER BY rowid");
    while (list.next()) {
        auto table = std::make_unique<TDBTable>();
        const std::string type = reinterpret_cast<const char*>(sqlite3_column_text(list.get(), 0));
        const unsigned char* rawName = sqlite3_column_text(list.get(), 1);
        const std::string utf8Name = rawName ? reinterpret_cast<const char*>(rawName) : "";
        table->Name = fromUtf8(rawName);
        table->connection_ = Connection;
        // SQLite reserves the prefix "sqlite_" for its own tables, such as sqlite_sequence.
        if (utf8Name.rfind("sqlite_", 0) == 0)
            table->type_ = "SYSTEM TABLE";
        else
            table->type_ = type == "view" ? "VIEW" : "TABLE";
        Statement info(Connection, "SELECT name, type FROM pragma_table_info(?1)");
        sqlite3_bind_text(info.get(), 1, utf8Name.data(), static_cast<int>(utf8Name.size()), SQLITE_TRANSIENT);
        while (info.next()) {
            const unsigned char* col = sqlite3_column_text(info.get(), 0);
            const unsigned char* declared = sqlite3_column_text(info.get(), 1);
            if (col && std::string_view(reinterpret_cast<const char*>(col)) == PlaceholderColumn) {
                table->placeholder_ = true;
                continue;
            }
            table->columns_.columns_.push_back(
                columnFromDeclared(fromUtf8(col), declared ? reinterpret_cast<const char*>(declared) : ""));
        }
        tables_.push_back(std::move(table));
    }
}

// ---- TDBCatalog

TDBCatalog::TDBCatalog() = default;

TDBCatalog::~TDBCatalog() = default;

void TDBCatalog::Create(std::string_view ConnectionString)
{
    // Replacing the connection destroys the former one, which closes its file. The new one must be
    // open before load reads through it.
    connection_ = std::make_unique<TDBConnection>();
    connection_->ConnectionString = AnsiString(ConnectionString);
    connection_->CreateNew();
    tables_.load(connection_.get());
}

void TDBCatalog::SetActiveConnection(std::string_view ConnectionString)
{
    connection_ = std::make_unique<TDBConnection>();
    connection_->ConnectionString = AnsiString(ConnectionString);
    connection_->Open();
    tables_.load(connection_.get());
}

void TDBCatalog::Create(const TDBConnectionParams& Target)
{
    connection_ = std::make_unique<TDBConnection>();
    connection_->SetTarget(Target);
    connection_->CreateNew();
    tables_.load(connection_.get());
}

void TDBCatalog::SetActiveConnection(const TDBConnectionParams& Target)
{
    connection_ = std::make_unique<TDBConnection>();
    connection_->SetTarget(Target);
    connection_->Open();
    tables_.load(connection_.get());
}

TDBTables* TDBCatalog::Tables()
{
    if (!connection_ || !connection_->Connected())
        throw EDatabaseError("The catalog has no open database");
    return &tables_;
}
