/*
 * Turns records into bound statement values and rows back into records, guided by the field
 * definitions in params_. Each write method builds its SQL on first use, keeps the statement, and
 * from then on only binds and executes. The SQL text and the bind loop walk the fields in the same
 * order, so a value meets its mark by position alone. Reading needs Select first: it creates the
 * statement that Next steps and the column list that Read follows.
 */
#include "db/DBListBound.h"

#include "platform/core/Exceptions.h"
#include "platform/database/Connection.h"
#include "platform/database/JetSql.h"

TDBListBound::TDBListBound(TDBConnection& Connection, AnsiString TableName, const TDBListParamItems* Params)
    : connection_(Connection), table_(std::move(TableName)), params_(Params)
{
}

// Defined here because the header only declares TDBStatement, and the unique_ptr members need the
// complete type to destroy it.
TDBListBound::~TDBListBound() = default;

void TDBListBound::bind(TDBStatement& Statement, int Index, const TDBListItem* Item,
                        const TDBListParamItem* Param) const
{
    // The values go in as the dialect's literals of the same values would.
    switch (Param->DataType) {
    case ptString:
        Statement.BindText(Index, Item->*(Param->StringRef));
        break;
    case ptInteger:
        Statement.BindInteger(Index, Item->*(Param->IntegerRef));
        break;
    case ptDateTime: {
        // The date takes the same path as a literal in SQL text, such as #2024/03/05 14:07:09#, so
        // stored and compared texts agree in form. The rewrite must yield a parameter, as front()
        // is read unchecked.
        const TJetStatement literal =
            RewriteJetSql("#" + FormatDateTime("yyyy/mm/dd hh:nn:ss", Item->*(Param->DateTimeRef)) + "#");
        Statement.BindPlainText(Index, literal.Params.front().text);
        break;
    }
    case ptBoolean:
        Statement.BindInteger(Index, Item->*(Param->BooleanRef) ? 1 : 0);
        break;
    }
}

void TDBListBound::Insert(const TDBListItem* Item)
{
    // For a kkAuto field No followed by Name and Age, the text becomes INSERT INTO T(Name,Age)
    // VALUES(?,?).
    if (!insert_) {
        AnsiString names, marks;
        for (int i = 0; i < params_->Count(); ++i) {
            const TDBListParamItem* p = params_->Items(i);
            if (p->KeyKind == kkAuto)
                continue;
            names += (names.empty() ? "" : ",") + p->FieldName;
            marks += marks.empty() ? "?" : ",?";
        }
        insert_ = std::make_unique<TDBStatement>(connection_, "INSERT INTO " + table_ + "(" + names + ") VALUES(" +
                                                                  marks + ")");
    }
    // Counts marks, not fields: with a kkAuto field at position 0, the field at position 1 binds
    // to mark 1.
    int index = 0;
    for (int i = 0; i < params_->Count(); ++i) {
        const TDBListParamItem* p = params_->Items(i);
        if (p->KeyKind != kkAuto)
            bind(*insert_, ++index, Item, p);
    }
    insert_->Execute();
}

void TDBListBound::InsertIfAbsent(const TDBListItem* Item)
{
    const std::vector<int>& keys = params_->KeyFields();
    // Without key fields the WHERE below would have no condition; a kkAuto value is not written,
    // so there is nothing to look for.
    if (params_->HasAutoKey() || keys.empty()) {
        Insert(Item);
        return;
    }
    // With key No and a field Name this gives INSERT INTO T(No,Name) SELECT ?,? WHERE NOT EXISTS
    // (SELECT 1 FROM T WHERE No = ?). The key is bound twice, at marks 1 and 3.
    if (!insertIfAbsent_) {
        AnsiString names, marks, where;
        for (int i = 0; i < params_->Count(); ++i) {
            names += (names.empty() ? "" : ",") + params_->Items(i)->FieldName;
            marks += marks.empty() ? "?" : ",?";
        }
        for (int i : keys)
            where += (where.empty() ? "" : " AND ") + params_->Items(i)->FieldName + " = ?";
        insertIfAbsent_ = std::make_unique<TDBStatement>(
            connection_, "INSERT INTO " + table_ + "(" + names + ") SELECT " + marks + " WHERE NOT EXISTS (SELECT 1 FROM " +
                             table_ + " WHERE " + where + ")");
    }
    int index = 0;
    for (int i = 0; i < params_->Count(); ++i)
        bind(*insertIfAbsent_, ++index, Item, params_->Items(i));
    for (int i : keys)
        bind(*insertIfAbsent_, ++index, Item, params_->Items(i));
    // When the key is found, the SELECT yields no row and nothing is inserted; the caller is not
    // told which happened.
    insertIfAbsent_->Execute();
}

bool TDBListBound::Delete(const TDBListItem* Item)
{
    const std::vector<int>& keys = params_->KeyFields();
    // A DELETE without a key condition must never be built, as it would empty the table.
    if (keys.empty())
        return false;
    if (!delete_) {
        AnsiString where;
        for (int i : keys)
            where += (where.empty() ? "" : " AND ") + params_->Items(i)->FieldName + " = ?";
        delete_ = std::make_unique<TDBStatement>(connection_, "DELETE FROM " + table_ + " WHERE " + where);
    }
    int index = 0;
    for (int i : keys)
        bind(*delete_, ++index, Item, params_->Items(i));
    delete_->Execute();
    // Means that the statement ran, not that a row matched.
    return true;
}

void TDBListBound::Select()
{
    if (!select_) {
        AnsiString names;
        std::vector<const TDBListParamItem*> columns;
        for (int i = 0; i < params_->Count(); ++i) {
            columns.push_back(params_->Items(i));
            names += (names.empty() ? "" : ",") + columns.back()->FieldName;
        }
        select_ = std::make_unique<TDBStatement>(connection_, "SELECT " + names + " FROM " + table_);
        // Set only once the statement exists: if preparing it raises, select_ stays null and the
        // next Select builds both again.
        selected_ = std::move(columns);
    }
    // The kept statement may still stand amid the rows of an earlier run.
    select_->Reset();
}

bool TDBListBound::Next() { return select_->Next(); }

void TDBListBound::Read(TDBListItem* Item, const TDBListItem* Blank) const
{
    // Result columns count from 0, while the marks bound above count from 1.
    for (int i = 0; i < static_cast<int>(selected_.size()); ++i) {
        const TDBListParamItem* p = selected_[static_cast<std::size_t>(i)];
        switch (p->DataType) {
        case ptString:
            select_->ReadString(i, Item->*(p->StringRef));
            break;
        case ptInteger:
            Item->*(p->IntegerRef) = select_->AsInteger(i);
            break;
        case ptDateTime:
            if (!select_->IsNull(i))
                Item->*(p->DateTimeRef) = select_->AsDateTime(i);
            else if (Blank)
                Item->*(p->DateTimeRef) = Blank->*(p->DateTimeRef);
            break;
        case ptBoolean:
            Item->*(p->BooleanRef) = select_->AsBoolean(i);
            break;
        }
    }
}
