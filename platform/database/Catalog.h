#pragma once
// Schema objects over an SQLite 3 file: the catalog of tables, each with its
// columns, created on demand. Column type codes: 202 text of a defined size,
// 3 integer, 135 date-time, 11 Boolean.

#include "platform/core/AnsiStrings.h"
#include "platform/core/Persistent.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TDBConnection;
struct TDBConnectionParams;
class TDBTable;

enum TDBColumnType : int {
    adInteger = 3,
    adBoolean = 11,
    adDBTimeStamp = 135,
    adVarWChar = 202,
};

// The declared type of a column of Type (one of TDBColumnType); raises
// EDatabaseError for an unknown type.
std::string ColumnTypeSql(int Type, int DefinedSize = 0);
// Name (code page 932) as a quoted SQL name.
std::string QuoteSqlName(std::string_view Name);

struct TDBColumn {
    AnsiString Name;
    int Type = 0;         // one of TDBColumnType; 0 for a type this layer did not make
    int DefinedSize = 0;  // text columns only
};

class TDBColumns {
public:
    explicit TDBColumns(TDBTable* Table) : table_(Table) {}
    int Count() const { return static_cast<int>(columns_.size()); }
    // Raises EListError for an index outside 0..Count-1.
    const TDBColumn& Items(int Index) const;
    // Adds a column; on a table of the file it is created at once. Raises
    // EDatabaseError for an unknown type or when the database refuses it.
    void Append(const AnsiString& Name, int Type, int DefinedSize = 0);

private:
    friend class TDBTable;
    friend class TDBTables;
    TDBTable* table_;
    std::vector<TDBColumn> columns_;
};

class TDBTable : public TObject {
public:
    TDBTable();
    ~TDBTable() override;

    AnsiString Name;
    // "TABLE", "VIEW" or "SYSTEM TABLE".
    const AnsiString& Type() const { return type_; }
    TDBColumns* Columns() { return &columns_; }

private:
    friend class TDBColumns;
    friend class TDBTables;
    AnsiString type_ = "TABLE";
    TDBConnection* connection_ = nullptr;  // set once the table is in a catalog
    bool placeholder_ = false;            // holds only the stand-in column
    TDBColumns columns_;
};

class TDBTables {
public:
    int Count() const { return static_cast<int>(tables_.size()); }
    // Raises EListError for an index outside 0..Count-1.
    TDBTable* Items(int Index) const;
    // Raises EDatabaseError when there is no table of that name.
    TDBTable* Items(std::string_view Name) const;
    // Creates Table in the file; a table without columns gets a hidden
    // stand-in column until its first real one is appended.
    void Append(std::unique_ptr<TDBTable> Table);

private:
    friend class TDBCatalog;
    void load(TDBConnection* Connection);
    TDBConnection* connection_ = nullptr;
    std::vector<std::unique_ptr<TDBTable>> tables_;
};

class TDBCatalog : public TObject {
public:
    TDBCatalog();
    ~TDBCatalog() override;

    // Creates a new, empty database file for ConnectionString and opens it.
    void Create(std::string_view ConnectionString);
    // Opens the existing file of ConnectionString and reads its tables.
    void SetActiveConnection(std::string_view ConnectionString);
    // The same for a file named by its path directly (see TDBConnection::SetTarget).
    void Create(const TDBConnectionParams& Target);
    void SetActiveConnection(const TDBConnectionParams& Target);
    // Raises EDatabaseError when no connection is active.
    TDBTables* Tables();

private:
    std::unique_ptr<TDBConnection> connection_;
    TDBTables tables_;
};
