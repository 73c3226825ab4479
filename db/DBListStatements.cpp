/*
 * Builds the SQL text for one table from a record and its Params(), and runs none of it. Field
 * values pass through ValueSQL, which turns them into literals; WhereSQL puts the field name in
 * front, and the insert and delete builders join the pieces. Conditions on a record's key follow
 * KeyFields(). The table name is the only state, so the calls need no order.
 */
#include "db/DBListStatements.h"

#include <algorithm>
#include <cstddef>

AnsiString TDBListStatements::ValueSQL(const TDBListItem* Item, const TDBListParamItem* Param)
{
    // The member pointer chosen by DataType is applied to Item, so Param has to come from Item's
    // own Params().
    switch (Param->DataType) {
    case ptString: {
        AnsiString out = "\"";
        for (char c : Item->*(Param->StringRef)) {
            // An inner quote is doubled so that it does not end the literal: a"b becomes "a""b".
            if (c == '"')
                out += '"';
            out += c;
        }
        return out + "\"";
    }
    case ptInteger:
        return IntToStr(Item->*(Param->IntegerRef));
    case ptDateTime:
        // In this format nn is the minutes, since mm is the month.
        return "#" + FormatDateTime("yyyy/mm/dd hh:nn:ss", Item->*(Param->DateTimeRef)) + "#";
    case ptBoolean:
        return Item->*(Param->BooleanRef) ? "1" : "0";
    }
    return AnsiString();
}

AnsiString TDBListStatements::WhereSQL(const TDBListItem* Item, const TDBListParamItem* Param)
{
    return Param->FieldName + " = " + ValueSQL(Item, Param);
}

AnsiString TDBListStatements::InsertSQL(const TDBListItem* Item) const
{
    AnsiString names;
    AnsiString values;
    const TDBListParamItems* params = Item->Params();
    for (int i = 0; i < params->Count(); ++i) {
        const TDBListParamItem* p = params->Items(i);
        if (p->KeyKind == kkAuto)
            continue;
        // Tests the text built so far and not i: when column 0 is kkAuto, the first name is
        // written at i = 1, and a test on i would put a comma before it.
        if (!names.empty()) {
            names += ",";
            values += ",";
        }
        names += p->FieldName;
        values += ValueSQL(Item, p);
    }
    return "INSERT INTO " + table_ + "(" + names + ") VALUES(" + values + ");";
}

AnsiString TDBListStatements::InsertIfAbsentSQL(const TDBListItem* Item) const
{
    const TDBListParamItems* params = Item->Params();
    // Without a key to compare there is nothing for NOT EXISTS to test. Leaving here for automatic
    // keys also means the loop below needs no kkAuto check.
    if (params->HasAutoKey() || params->KeyFields().empty())
        return InsertSQL(Item);
    AnsiString names;
    AnsiString values;
    for (int i = 0; i < params->Count(); ++i) {
        const TDBListParamItem* p = params->Items(i);
        names += (names.empty() ? "" : ",") + p->FieldName;
        values += (values.empty() ? "" : ",") + ValueSQL(Item, p);
    }
    AnsiString where;
    for (int i : params->KeyFields())
        where += (where.empty() ? "" : " AND ") + WhereSQL(Item, params->Items(i));
    // SELECT without a FROM yields one row of literals, or no row when the condition fails, so a
    // stored key makes the statement insert nothing instead of failing.
    return "INSERT INTO " + table_ + "(" + names + ") SELECT " + values + " WHERE NOT EXISTS (SELECT 1 FROM " + table_ +
           " WHERE " + where + ");";
}

AnsiString TDBListStatements::DeleteSQL(const TDBListItem* Item) const
{
    const TDBListParamItems* params = Item->Params();
    AnsiString where;
    for (int i : params->KeyFields()) {
        if (!where.empty())
            where += " AND ";
        where += WhereSQL(Item, params->Items(i));
    }
    return "DELETE FROM " + table_ + " WHERE " + where + ";";
}

std::vector<AnsiString> TDBListStatements::DeleteManySQL(const std::vector<TDBListItem*>& Records) const
{
    // The table has no index, so each statement scans it: one statement per
    // group of keys rather than per record. It deletes what the statements
    // of DeleteSQL would: every row whose key is one of the records' keys.
    constexpr std::size_t KeysPerStatement = 200;
    std::vector<AnsiString> statements;
    const TDBListParamItems* params = Records.empty() ? nullptr : Records.front()->Params();
    // One column list serves a whole group, so every record must share the same Params() object;
    // comparing addresses is enough to tell. Mixed classes or an empty key get one DeleteSQL each.
    const bool grouped = params && !params->KeyFields().empty() &&
                         std::all_of(Records.begin(), Records.end(),
                                     [params](const TDBListItem* r) { return r->Params() == params; });
    if (!grouped) {
        for (const TDBListItem* r : Records)
            statements.push_back(DeleteSQL(r));
        return statements;
    }
    AnsiString columns;
    for (int i : params->KeyFields())
        columns += (columns.empty() ? "" : ",") + params->Items(i)->FieldName;
    for (std::size_t first = 0; first < Records.size(); first += KeysPerStatement) {
        AnsiString rows;
        // The last group may be short: 450 records give the ranges 0-199, 200-399 and 400-449, so
        // three statements.
        const std::size_t last = std::min(Records.size(), first + KeysPerStatement);
        for (std::size_t k = first; k < last; ++k) {
            AnsiString values;
            for (int i : params->KeyFields())
                values += (values.empty() ? "" : ",") + ValueSQL(Records[k], params->Items(i));
            rows += (rows.empty() ? "(" : ",(") + values + ")";
        }
        statements.push_back("DELETE FROM " + table_ + " WHERE (" + columns + ") IN (VALUES " + rows + ");");
    }
    return statements;
}

AnsiString TDBListStatements::DeleteAllSQL() const { return "DELETE FROM " + table_ + ";"; }

AnsiString TDBListStatements::SelectAllSQL() const { return "SELECT * FROM " + table_ + ";"; }
