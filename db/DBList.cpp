#include "db/DBList.h"

#include "db/DBTvBroadcast.h"
#include "db/DMUnit.h"
#include "platform/core/Exceptions.h"
#include "platform/core/StringList.h"
#include "platform/database/Catalog.h"
#include "platform/database/Connection.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <typeinfo>

// ---- TDBListParamItem

bool TDBListParamItem::SameValue(const TDBListParamItem* Other) const
{
    if (!Other)
        return false;
    switch (DataType) {
    case ptString:
        return StringRef && Other->StringRef && *StringRef == *Other->StringRef;
    case ptInteger:
        return IntegerRef && Other->IntegerRef && *IntegerRef == *Other->IntegerRef;
    case ptDateTime:
        return DateTimeRef && Other->DateTimeRef && *DateTimeRef == *Other->DateTimeRef;
    case ptBoolean:
        return BooleanRef && Other->BooleanRef && *BooleanRef == *Other->BooleanRef;
    }
    return false;
}

// ---- TDBListParamItems

TDBListParamItems::~TDBListParamItems() { Clear(); }

void TDBListParamItems::Reserve(int Count)
{
    if (Count > 0)
        items_.reserve(static_cast<std::size_t>(Count));
}

TDBListParamItem* TDBListParamItems::Add()
{
    auto item = std::make_unique<TDBListParamItem>();
    items_.push_back(item.get());
    return item.release();
}

TDBListParamItem* TDBListParamItems::Items(int Index) const
{
    if (Index < 0 || Index >= Count())
        throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
    return items_[static_cast<std::size_t>(Index)];
}

void TDBListParamItems::Clear()
{
    for (TDBListParamItem* item : items_)
        delete item;
    items_.clear();
}

void TDBListParamItems::Release()
{
    Clear();
    std::vector<TDBListParamItem*>().swap(items_);
}

// ---- TDBListItem

TDBListItem::TDBListItem() = default;

TDBListParamItems* TDBListItem::Params() const
{
    if (!paramsDefined_) {
        paramsDefined_ = true;
        try {
            const_cast<TDBListItem*>(this)->DefineParams();
        } catch (...) {
            params_.Clear();
            paramsDefined_ = false;
            throw;
        }
    }
    return &params_;
}

void TDBListItem::ReleaseParams() const
{
    params_.Release();
    paramsDefined_ = false;
}

void TDBListItem::ReserveParams(int Count) { params_.Reserve(Count); }

TDBListItem::~TDBListItem() = default;

void TDBListItem::Assign(TPersistent* Source)
{
    if (dynamic_cast<TDBListItem*>(Source) != nullptr)
        return;
    TPersistent::Assign(Source);
}

bool TDBListItem::SameKey(const TDBListItem* Other) const
{
    const TDBListParamItems* mine = Params();
    const TDBListParamItems* theirs = Other->Params();
    for (int i = 0; i < mine->Count(); ++i) {
        const TDBListParamItem* p = mine->Items(i);
        if (p->KeyKind == kkNone)
            continue;
        if (i >= theirs->Count() || !p->SameValue(theirs->Items(i)))
            return false;
    }
    return true;
}

bool TDBListItem::IsDuplicate(const TDBListItem* Other) const
{
    const TDBListParamItems* mine = Params();
    const TDBListParamItems* theirs = Other->Params();
    for (int i = 0; i < mine->Count(); ++i) {
        const TDBListParamItem* p = mine->Items(i);
        if (p->KeyKind == kkNone)
            continue;
        if (p->KeyKind == kkAuto)
            return false;
        if (i >= theirs->Count() || !p->SameValue(theirs->Items(i)))
            return false;
    }
    return true;
}

void TDBListItem::AddStringParam(const AnsiString& Name, AnsiString* Value, TDBListKeyKind KeyKind, std::int32_t Size)
{
    TDBListParamItem* p = params_.Add();
    p->FieldName = Name;
    p->DataType = ptString;
    p->KeyKind = KeyKind;
    p->Size = Size;
    p->StringRef = Value;
}

void TDBListItem::AddIntegerParam(const AnsiString& Name, std::int32_t* Value, TDBListKeyKind KeyKind)
{
    TDBListParamItem* p = params_.Add();
    p->FieldName = Name;
    p->DataType = ptInteger;
    p->KeyKind = KeyKind;
    p->IntegerRef = Value;
}

void TDBListItem::AddDateTimeParam(const AnsiString& Name, TDateTime* Value, TDBListKeyKind KeyKind)
{
    TDBListParamItem* p = params_.Add();
    p->FieldName = Name;
    p->DataType = ptDateTime;
    p->KeyKind = KeyKind;
    p->DateTimeRef = Value;
}

void TDBListItem::AddBooleanParam(const AnsiString& Name, bool* Value, TDBListKeyKind KeyKind)
{
    TDBListParamItem* p = params_.Add();
    p->FieldName = Name;
    p->DataType = ptBoolean;
    p->KeyKind = KeyKind;
    p->BooleanRef = Value;
}

// ---- TDBList: records and notices

TDBList::TDBList()
    : Provider(JetProviderName),
      connection_(std::make_unique<TDBConnection>()),
      events_(std::make_unique<TDBListEventSend>())
{
}

TDBList::~TDBList()
{
    SyncDB = false;
    // Receivers still attached hear the clear; a handler's error must not
    // escape a destructor.
    try {
        TDBList::Clear();
    } catch (...) {
        for (TDBListItem* item : items_)
            delete item;
        items_.clear();
    }
    connection_.reset();
    events_.reset();
}

TDBListItem* TDBList::Items(int Index) const
{
    if (Index < 0 || Index >= Count())
        throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
    return items_[static_cast<std::size_t>(Index)];
}

int TDBList::IndexOf(const TDBListItem* Item) const
{
    const auto it = std::find(items_.begin(), items_.end(), Item);
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

TDBListItem* TDBList::Add(TDBListItem* Source)
{
    if (!Source)
        throw EAssignError("Cannot add a nil record to a " + ClassName());
    checkChangesAllowed();
    // The row goes in before the list changes, so a refused statement leaves
    // both as they were.
    if (SyncDB && !InsertRecord(Source))
        return nullptr;
    std::unique_ptr<TDBListItem> copy(NewItem());
    copy->Assign(Source);
    items_.push_back(copy.get());
    TDBListItem* item = copy.release();
    DoAdd(item);
    DoChange();
    return item;
}

TDBListItem* TDBList::AddNew()
{
    std::unique_ptr<TDBListItem> item(NewItem());
    items_.push_back(item.get());
    TDBListItem* raw = item.release();
    DoAdd(raw);
    DoChange();
    return raw;
}

void TDBList::Delete(int Index)
{
    TDBListItem* item = Items(Index);
    checkChangesAllowed();
    // The row goes first: when the statement fails, the record, the table and
    // every receiver still agree.
    if (SyncDB)
        DeleteRecord(Index);
    DoDelete(item);
    // A delete handler may have changed the list; find the record again.
    const int at = IndexOf(item);
    if (at >= 0) {
        items_.erase(items_.begin() + at);
        delete item;
    }
    DoChange();
}

void TDBList::Remove(const TDBListItem* Item)
{
    // Also when the key is not in the list: the row may be stored all the same.
    checkChangesAllowed();
    const int index = IndexOfKey(Item);
    if (index != -1)
        Delete(index);
}

void TDBList::Clear()
{
    DoClear();
    std::vector<TDBListItem*> old;
    old.swap(items_);
    for (TDBListItem* item : old)
        delete item;
    DoChange();
}

void TDBList::DeleteAll()
{
    checkChangesAllowed();
    if (SyncDB)
        DeleteAllRecords();
    Clear();
}

void TDBList::RefuseChanges(const EDatabaseError& Reason)
{
    refusal_ = std::make_shared<const EDatabaseError>(Reason);
}

void TDBList::checkChangesAllowed() const
{
    if (SyncDB && refusal_)
        throw EDatabaseError(*refusal_, TDatabaseTask::Refuse,
                             "The table \"" + TableName + "\" was not read, so no change is stored: " +
                                 refusal_->what());
}

int TDBList::IndexOfKey(const TDBListItem* Item) const
{
    if (!Item)
        return -1;
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i]->SameKey(Item))
            return static_cast<int>(i);
    return -1;
}

int TDBList::IndexOfDuplicate(const TDBListItem* Item) const
{
    if (!Item)
        return -1;
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i]->IsDuplicate(Item))
            return static_cast<int>(i);
    return -1;
}

void TDBList::DoAdd(TDBListItem* Item)
{
    if (events_)
        events_->NotifyAdd(Item);
}

void TDBList::DoDelete(TDBListItem* Item)
{
    if (events_)
        events_->NotifyDelete(Item);
}

void TDBList::DoClear()
{
    if (events_)
        events_->NotifyClear();
}

void TDBList::DoChange()
{
    if (events_)
        events_->NotifyChange();
}

// ---- TDBList: statements

AnsiString TDBList::ConnectionString() const
{
    return "Provider=" + Provider + ";Data Source=" + DataSource + ";";
}

AnsiString TDBList::ValueSQL(const TDBListParamItem* Param) const
{
    switch (Param->DataType) {
    case ptString: {
        AnsiString out = "\"";
        for (char c : *Param->StringRef) {
            if (c == '"')
                out += '"';
            out += c;
        }
        return out + "\"";
    }
    case ptInteger:
        return IntToStr(*Param->IntegerRef);
    case ptDateTime:
        return "#" + FormatDateTime("yyyy/mm/dd hh:nn:ss", *Param->DateTimeRef) + "#";
    case ptBoolean:
        return *Param->BooleanRef ? "1" : "0";
    }
    return AnsiString();
}

AnsiString TDBList::WhereSQL(const TDBListParamItem* Param) const
{
    return Param->FieldName + " = " + ValueSQL(Param);
}

AnsiString TDBList::InsertSQL(const TDBListItem* Item) const
{
    AnsiString names;
    AnsiString values;
    const TDBListParamItems* params = Item->Params();
    for (int i = 0; i < params->Count(); ++i) {
        const TDBListParamItem* p = params->Items(i);
        if (p->KeyKind == kkAuto)
            continue;
        if (!names.empty()) {
            names += ",";
            values += ",";
        }
        names += p->FieldName;
        values += ValueSQL(p);
    }
    return "INSERT INTO " + TableName + "(" + names + ") VALUES(" + values + ");";
}

AnsiString TDBList::DeleteSQL(int Index) const
{
    const TDBListParamItems* params = Items(Index)->Params();
    AnsiString where;
    for (int i = 0; i < params->Count(); ++i) {
        const TDBListParamItem* p = params->Items(i);
        if (p->KeyKind == kkNone)
            continue;
        if (!where.empty())
            where += " AND ";
        where += WhereSQL(p);
    }
    return "DELETE FROM " + TableName + " WHERE " + where + ";";
}

void TDBList::ExecuteStatement(const AnsiString& Sql)
{
    OpenDB();
    try {
        int affected = 0;
        connection_->Execute(Sql, affected, 0);
    } catch (...) {
        CloseDB();
        throw;
    }
    CloseDB();
}

bool TDBList::InsertRecord(const TDBListItem* Item)
{
    if (IndexOfDuplicate(Item) != -1)
        return false;
    ExecuteStatement(InsertSQL(Item));
    return true;
}

bool TDBList::DeleteRecord(int Index)
{
    ExecuteStatement(DeleteSQL(Index));
    return true;
}

bool TDBList::DeleteAllRecords()
{
    ExecuteStatement("DELETE FROM " + TableName + ";");
    return true;
}

bool TDBList::OpenDB()
{
    try {
        connection_->ConnectionString = ConnectionString();
        connection_->Open();
        return true;
    } catch (const Exception&) {
        return false;
    }
}

bool TDBList::CloseDB()
{
    connection_->Close();
    return true;
}

// ---- TDBList: schema and loading

bool TDBList::PrepareDB()
{
    try {
        CreateDatabase();
        CreateTable();
        CreateFields();
        return true;
    } catch (const Exception&) {
        return false;
    }
}

bool TDBList::CreateDatabase()
{
    try {
        std::error_code ec;
        if (std::filesystem::exists(std::filesystem::path(DataSource), ec) || ec)
            return true;
        TDBCatalog catalog;
        catalog.Create(ConnectionString());
        return true;
    } catch (const Exception&) {
        return false;
    }
}

bool TDBList::CreateTable()
{
    TDBCatalog catalog;
    catalog.SetActiveConnection(ConnectionString());
    TDBTables* tables = catalog.Tables();
    for (int i = 0; i < tables->Count(); ++i) {
        const TDBTable* table = tables->Items(i);
        // Table names are alike without regard to letter case in the file.
        if (table->Type() == "TABLE" && SameText(table->Name, TableName))
            return true;
    }
    auto table = std::make_unique<TDBTable>();
    table->Name = TableName;
    tables->Append(std::move(table));
    return true;
}

bool TDBList::CreateFields()
{
    std::unique_ptr<TDBListItem> scratch(NewItem());
    TStringList names;
    TDBCatalog catalog;
    catalog.SetActiveConnection(ConnectionString());
    TDBTable* table = catalog.Tables()->Items(TableName);
    TDBColumns* columns = table->Columns();
    for (int i = 0; i < columns->Count(); ++i)
        names.Add(columns->Items(i).Name);
    const TDBListParamItems* params = scratch->Params();
    for (int i = 0; i < params->Count(); ++i) {
        const TDBListParamItem* p = params->Items(i);
        if (names.IndexOf(p->FieldName) == -1)
            AppendColumn(p, table);
    }
    return true;
}

bool TDBList::AppendColumn(const TDBListParamItem* Param, TDBTable* Table)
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
        return true;
    } catch (const Exception&) {
        return false;
    }
}

namespace {

// Where one column's value goes in every record of a load: the place of the
// field inside the record, learnt once from a scratch record, so that rows
// are read without making field definitions for each record.
struct ColumnBinding {
    const TDBField* field;
    std::ptrdiff_t offset;
    TDBListParamType type;
};

template <class T>
T& fieldAt(TDBListItem* item, std::ptrdiff_t offset)
{
    return *reinterpret_cast<T*>(reinterpret_cast<char*>(item) + offset);
}

}  // namespace

bool TDBList::Load()
{
    Clear();
    if (!OpenDB())
        return false;
    try {
        int affected = 0;
        std::unique_ptr<TDBRecordset> rows = connection_->Execute("SELECT * FROM " + TableName + ";", affected, 0);
        std::unique_ptr<TDBListItem> scratch;
        std::vector<ColumnBinding> bindings;
        while (!rows->Eof()) {
            std::unique_ptr<TDBListItem> item(NewItem());
            if (!scratch) {
                scratch.reset(NewItem());
                const TDBListParamItems* params = scratch->Params();
                const char* base = reinterpret_cast<const char*>(scratch.get());
                for (int i = 0; i < params->Count(); ++i) {
                    const TDBListParamItem* p = params->Items(i);
                    const void* ref = p->StringRef ? static_cast<const void*>(p->StringRef)
                                      : p->IntegerRef ? static_cast<const void*>(p->IntegerRef)
                                      : p->DateTimeRef ? static_cast<const void*>(p->DateTimeRef)
                                                       : static_cast<const void*>(p->BooleanRef);
                    bindings.push_back({&rows->Fields(p->FieldName),
                                        reinterpret_cast<const char*>(ref) - base, p->DataType});
                }
            }
            items_.push_back(item.get());
            TDBListItem* r = item.release();
            const TDBListItem& made = *r;
            const TDBListItem& learnt = *scratch;
            if (typeid(made) != typeid(learnt)) {
                ReadRecord(r, rows.get());
                r->ReleaseParams();
            } else {
                for (const ColumnBinding& b : bindings) {
                    switch (b.type) {
                    case ptString:
                        fieldAt<AnsiString>(r, b.offset) = b.field->AsString();
                        break;
                    case ptInteger:
                        fieldAt<std::int32_t>(r, b.offset) = b.field->AsInteger();
                        break;
                    case ptDateTime:
                        if (!b.field->IsNull())
                            fieldAt<TDateTime>(r, b.offset) = b.field->AsDateTime();
                        break;
                    case ptBoolean:
                        fieldAt<bool>(r, b.offset) = b.field->AsBoolean();
                        break;
                    }
                }
            }
            rows->MoveNext();
        }
        rows->Close();
    } catch (const EDatabaseError& e) {
        CloseDB();
        throw EDatabaseError(e, e.Task(), "The table \"" + TableName + "\" could not be read: " + e.what());
    } catch (const Exception& e) {
        CloseDB();
        throw EDatabaseError("The table \"" + TableName + "\" could not be read: " + e.what());
    } catch (...) {
        CloseDB();
        throw;
    }
    CloseDB();
    return true;
}

void TDBList::ReadRecord(TDBListItem* Item, TDBRecordset* Recordset)
{
    const TDBListParamItems* params = Item->Params();
    for (int i = 0; i < params->Count(); ++i) {
        const TDBListParamItem* p = params->Items(i);
        const TDBField& field = Recordset->Fields(p->FieldName);
        switch (p->DataType) {
        case ptString:
            *p->StringRef = field.AsString();
            break;
        case ptInteger:
            *p->IntegerRef = field.AsInteger();
            break;
        case ptDateTime:
            if (!field.IsNull())
                *p->DateTimeRef = field.AsDateTime();
            break;
        case ptBoolean:
            *p->BooleanRef = field.AsBoolean();
            break;
        }
    }
}

// ---- TDBListEventRec

TDBListEventRec::TDBListEventRec()
{
    if (!DM)
        throw Exception("The channel list can only be followed while the data module exists");
    attach(DM->TvBroadcastItems());
}

TDBListEventRec::TDBListEventRec(TDBList* List) { attach(List); }

void TDBListEventRec::attach(TDBList* List)
{
    TDBListEventSend* events = List->Events();
    events->AddSend()->AddReceiver(AddReceive());
    events->DeleteSend()->AddReceiver(DeleteReceive());
    events->ClearSend()->AddReceiver(ClearReceive());
    events->ChangeSend()->AddReceiver(ChangeReceive());
    senders_ = {events->AddSend(), events->DeleteSend(), events->ClearSend(), events->ChangeSend()};
}

TDBListEventRec::~TDBListEventRec()
{
    TMultiEventReceive* receivers[] = {AddReceive(), DeleteReceive(), ClearReceive(), ChangeReceive()};
    for (std::size_t i = 0; i < senders_.size(); ++i)
        if (receivers[i]->IsAttachedTo(senders_[i]))
            senders_[i]->RemoveReceiver(receivers[i]);
}
