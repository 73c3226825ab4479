#include "db/DBListSchema.h"

#include "platform/core/Exceptions.h"
#include "platform/core/StringList.h"
#include "platform/database/Catalog.h"

#include <filesystem>
#include <memory>
#include <system_error>

TDBListSchema::TDBListSchema(const AnsiString& ConnectionString, const AnsiString& DataSource,
                             const AnsiString& TableName, const TDBListParamItems* Params)
    : connectionString_(ConnectionString), dataSource_(DataSource), tableName_(TableName), params_(Params)
{
}

bool TDBListSchema::Prepare() const
{
    try {
        createDatabase();
        createTable();
        createFields();
        return true;
    } catch (const Exception&) {
        return false;
    }
}

void TDBListSchema::createDatabase() const
{
    try {
        std::error_code ec;
        if (std::filesystem::exists(std::filesystem::path(dataSource_), ec) || ec)
            return;
        TDBCatalog catalog;
        catalog.Create(connectionString_);
    } catch (const Exception&) {
        // Opening the file for the table fails next and tells.
    }
}

void TDBListSchema::createTable() const
{
    TDBCatalog catalog;
    catalog.SetActiveConnection(connectionString_);
    TDBTables* tables = catalog.Tables();
    for (int i = 0; i < tables->Count(); ++i) {
        const TDBTable* table = tables->Items(i);
        // Table names are alike without regard to letter case in the file.
        if (table->Type() == "TABLE" && SameText(table->Name, tableName_))
            return;
    }
    auto table = std::make_unique<TDBTable>();
    table->Name = tableName_;
    tables->Append(std::move(table));
}

void TDBListSchema::createFields() const
{
    TStringList names;
    TDBCatalog catalog;
    catalog.SetActiveConnection(connectionString_);
    TDBTable* table = catalog.Tables()->Items(tableName_);
    TDBColumns* columns = table->Columns();
    for (int i = 0; i < columns->Count(); ++i)
        names.Add(columns->Items(i).Name);
    for (int i = 0; i < params_->Count(); ++i) {
        const TDBListParamItem* p = params_->Items(i);
        if (names.IndexOf(p->FieldName) == -1)
            appendColumn(p, table);
    }
}

void TDBListSchema::appendColumn(const TDBListParamItem* Param, TDBTable* Table) const
{
    try {
        switch (Param->DataType) {
        case ptString:
            Table->Columns()->Append(Param->FieldName, adVarWChar, Param->Size);
            break;
        case ptInteger:
            Table->Columns()->Append(Param->FieldName, adInteger);
            break;
        case ptDateTime:
            Table->Columns()->Append(Param->FieldName, adDBTimeStamp);
            break;
        case ptBoolean:
            Table->Columns()->Append(Param->FieldName, adBoolean);
            break;
        }
    } catch (const Exception&) {
        // One refused column must not stop the others.
    }
}
