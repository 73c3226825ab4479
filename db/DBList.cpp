#include "db/DBList.h"

#include "db/DBTvBroadcast.h"
#include "db/DMUnit.h"
#include "platform/core/Exceptions.h"
#include "platform/core/StringList.h"
#include "platform/database/Catalog.h"
#include "platform/database/Connection.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <unordered_set>
#include <filesystem>
#include <string>
#include <system_error>

// ---- TDBListParamItem

bool TDBListParamItem::SameValue(const TDBListItem* Mine, const TDBListParamItem* OtherParam,
                                 const TDBListItem* Other) const
{
    if (!Mine || !OtherParam || !Other)
        return false;
    switch (DataType) {
    case ptString:
        return StringRef && OtherParam->StringRef && Mine->*StringRef == Other->*(OtherParam->StringRef);
    case ptInteger:
        return IntegerRef && OtherParam->IntegerRef && Mine->*IntegerRef == Other->*(OtherParam->IntegerRef);
    case ptDateTime:
        return DateTimeRef && OtherParam->DateTimeRef && Mine->*DateTimeRef == Other->*(OtherParam->DateTimeRef);
    case ptBoolean:
        return BooleanRef && OtherParam->BooleanRef && Mine->*BooleanRef == Other->*(OtherParam->BooleanRef);
    }
    return false;
}

// ---- TDBListParamItems

TDBListParamItems::TDBListParamItems(std::initializer_list<TDBListParamItem> Items) : items_(Items)
{
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].KeyKind == kkNone)
            continue;
        keyFields_.push_back(static_cast<int>(i));
        if (items_[i].KeyKind == kkAuto)
            hasAutoKey_ = true;
    }
}

const TDBListParamItem* TDBListParamItems::Items(int Index) const
{
    if (Index < 0 || Index >= Count())
        throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
    return &items_[static_cast<std::size_t>(Index)];
}

// ---- TDBListItem

TDBListItem::TDBListItem() = default;

TDBListItem::~TDBListItem() = default;

const TDBListParamItems* TDBListItem::Params() const
{
    static const TDBListParamItems none{};
    return &none;
}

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
    for (int i : mine->KeyFields()) {
        // Records of one class share their definitions; another class is
        // compared position by position.
        const TDBListParamItem* p = mine->Items(i);
        const TDBListParamItem* q = mine == theirs ? p : i < theirs->Count() ? theirs->Items(i) : nullptr;
        if (!p->SameValue(this, q, Other))
            return false;
    }
    return true;
}

bool TDBListItem::IsDuplicate(const TDBListItem* Other) const
{
    const TDBListParamItems* mine = Params();
    const TDBListParamItems* theirs = Other->Params();
    for (int i : mine->KeyFields()) {
        const TDBListParamItem* p = mine->Items(i);
        if (p->KeyKind == kkAuto)
            return false;
        const TDBListParamItem* q = mine == theirs ? p : i < theirs->Count() ? theirs->Items(i) : nullptr;
        if (!p->SameValue(this, q, Other))
            return false;
    }
    return true;
}

// ---- TDBListKeyIndex

namespace {

std::uint64_t mix(std::uint64_t h)
{
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb53fe1a85ec9ULL;
    h ^= h >> 33;
    return h;
}

// A hash of the key fields; records with the same key always hash alike.
std::uint64_t keyHash(const TDBListParamItems* Params, const TDBListItem* Item)
{
    std::uint64_t h = 0x84222325cbf29ce4ULL;
    for (int i : Params->KeyFields()) {
        const TDBListParamItem* p = Params->Items(i);
        std::uint64_t v = 0;
        switch (p->DataType) {
        case ptString:
            v = p->StringRef ? std::hash<std::string_view>()(Item->*(p->StringRef)) : 0;
            break;
        case ptInteger:
            v = p->IntegerRef ? static_cast<std::uint32_t>(Item->*(p->IntegerRef)) : 0;
            break;
        case ptDateTime:
            if (p->DateTimeRef) {
                const double d = Item->*(p->DateTimeRef);
                // 0.0 and -0.0 are equal values.
                if (d != 0)
                    std::memcpy(&v, &d, sizeof v);
            }
            break;
        case ptBoolean:
            v = p->BooleanRef && Item->*(p->BooleanRef) ? 1 : 0;
            break;
        }
        h = mix(h ^ (v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2)));
    }
    return h;
}

}  // namespace

// The records of one list (or of one bulk operation) by the hash of their
// key: open addressing with linear probing, half full at most, so that a
// search looks at a slot or two and compares keys only on a matching hash.
// Records with the same key may stand in it more than once.
class TDBListKeyIndex {
public:
    explicit TDBListKeyIndex(const TDBListParamItems* Params) : params_(Params) {}

    const TDBListParamItems* Params() const { return params_; }

    void Reserve(std::size_t Records)
    {
        std::size_t capacity = 16;
        while (capacity < Records * 2)
            capacity *= 2;
        if (capacity > slots_.size())
            rehash(capacity);
    }

    void Insert(TDBListItem* Item)
    {
        if ((count_ + 1) * 2 > slots_.size())
            rehash(std::max<std::size_t>(16, slots_.size() * 2));
        place(Item, static_cast<std::uint32_t>(keyHash(params_, Item)));
        ++count_;
    }

    void Erase(const TDBListItem* Item)
    {
        if (slots_.empty())
            return;
        const std::size_t mask = slots_.size() - 1;
        const auto hash = static_cast<std::uint32_t>(keyHash(params_, Item));
        for (std::size_t i = hash & mask; slots_[i]; i = (i + 1) & mask)
            if (slots_[i] == Item) {
                removeAt(i);
                return;
            }
        // Not where its key says: look everywhere rather than keep a freed record.
        for (std::size_t i = 0; i < slots_.size(); ++i)
            if (slots_[i] == Item) {
                removeAt(i);
                return;
            }
    }

    // Calls F for every record whose key hash equals Probe's.
    template <class F>
    void ForEachCandidate(const TDBListItem* Probe, F&& f) const
    {
        if (slots_.empty())
            return;
        const std::size_t mask = slots_.size() - 1;
        const auto hash = static_cast<std::uint32_t>(keyHash(params_, Probe));
        for (std::size_t i = hash & mask; slots_[i]; i = (i + 1) & mask)
            if (hashes_[i] == hash)
                f(slots_[i]);
    }

private:
    void place(TDBListItem* Item, std::uint32_t Hash)
    {
        const std::size_t mask = slots_.size() - 1;
        std::size_t i = Hash & mask;
        while (slots_[i])
            i = (i + 1) & mask;
        slots_[i] = Item;
        hashes_[i] = Hash;
    }

    void rehash(std::size_t Capacity)
    {
        std::vector<TDBListItem*> oldSlots(Capacity, nullptr);
        std::vector<std::uint32_t> oldHashes(Capacity, 0);
        oldSlots.swap(slots_);
        oldHashes.swap(hashes_);
        for (std::size_t i = 0; i < oldSlots.size(); ++i)
            if (oldSlots[i])
                place(oldSlots[i], oldHashes[i]);
    }

    // Empties slot I and moves later records of its run back, so that no
    // search stops early at the hole.
    void removeAt(std::size_t I)
    {
        const std::size_t mask = slots_.size() - 1;
        slots_[I] = nullptr;
        --count_;
        for (std::size_t j = (I + 1) & mask; slots_[j]; j = (j + 1) & mask) {
            const std::size_t home = hashes_[j] & mask;
            // The record at j may move to the hole unless its home lies
            // cyclically after the hole and at or before j.
            const bool stays = I <= j ? (home > I && home <= j) : (home > I || home <= j);
            if (stays)
                continue;
            slots_[I] = slots_[j];
            hashes_[I] = hashes_[j];
            slots_[j] = nullptr;
            I = j;
        }
    }

    const TDBListParamItems* params_;
    std::vector<TDBListItem*> slots_;
    std::vector<std::uint32_t> hashes_;
    std::size_t count_ = 0;
};

namespace {

// Below this many records a scan is as quick as the index and costs no memory.
constexpr std::size_t MinIndexedRecords = 32;

// The records a bulk operation has taken so far, to refuse a later duplicate
// of one of them.
class TakenRecords {
public:
    explicit TakenRecords(const TDBListParamItems* Params) : index_(Params) {}

    void Add(TDBListItem* Item)
    {
        records_.push_back(Item);
        if (Item->Params() == index_.Params())
            index_.Insert(Item);
        else
            mixed_ = true;
    }

    bool HasDuplicateOf(const TDBListItem* Item) const
    {
        if (mixed_ || Item->Params() != index_.Params()) {
            for (const TDBListItem* r : records_)
                if (r->IsDuplicate(Item))
                    return true;
            return false;
        }
        if (index_.Params()->HasAutoKey())
            return false;
        bool found = false;
        index_.ForEachCandidate(Item, [&](TDBListItem* r) { found = found || r->IsDuplicate(Item); });
        return found;
    }

private:
    TDBListKeyIndex index_;
    std::vector<TDBListItem*> records_;
    bool mixed_ = false;
};

}  // namespace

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
    if (!Item)
        return -1;
    // The records stand in the order they were appended in.
    const auto it = std::lower_bound(items_.begin(), items_.end(), Item->order_,
                                     [](const TDBListItem* r, std::uint64_t order) { return r->order_ < order; });
    return it != items_.end() && *it == Item ? static_cast<int>(it - items_.begin()) : -1;
}

void TDBList::append(TDBListItem* Item)
{
    Item->order_ = nextOrder_++;
    items_.push_back(Item);
    if (index_) {
        if (Item->Params() == index_->Params())
            index_->Insert(Item);
        else
            dropIndex();
    }
}

TDBListKeyIndex* TDBList::keyIndex() const
{
    if (index_)
        return index_.get();
    if (items_.size() < MinIndexedRecords)
        return nullptr;
    const TDBListParamItems* params = items_.front()->Params();
    for (const TDBListItem* r : items_)
        if (r->Params() != params)
            return nullptr;
    auto index = std::make_unique<TDBListKeyIndex>(params);
    index->Reserve(items_.size());
    for (TDBListItem* r : items_)
        index->Insert(r);
    index_ = std::move(index);
    return index_.get();
}

void TDBList::dropIndex() const { index_.reset(); }

TDBListItem* TDBList::findFirst(const TDBListItem* Item, bool Duplicate,
                                const std::unordered_set<const TDBListItem*>* Skip) const
{
    if (!Item || items_.empty())
        return nullptr;
    const auto skipped = [Skip](const TDBListItem* r) { return Skip && Skip->count(r) != 0; };
    TDBListKeyIndex* index = Item->Params() == items_.front()->Params() ? keyIndex() : nullptr;
    if (!index) {
        for (TDBListItem* r : items_)
            if (!skipped(r) && (Duplicate ? r->IsDuplicate(Item) : r->SameKey(Item)))
                return r;
        return nullptr;
    }
    // Without a kkAuto field a duplicate is a record with the same key.
    if (Duplicate && index->Params()->HasAutoKey())
        return nullptr;
    TDBListItem* first = nullptr;
    index->ForEachCandidate(Item, [&](TDBListItem* r) {
        if ((!first || r->order_ < first->order_) && !skipped(r) && r->SameKey(Item))
            first = r;
    });
    return first;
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
    TDBListItem* item = copy.release();
    append(item);
    DoAdd(item);
    DoChange();
    return item;
}

void TDBList::Reserve(int Count)
{
    if (Count > 0)
        items_.reserve(static_cast<std::size_t>(Count));
}

TDBListItem* TDBList::AddNew()
{
    std::unique_ptr<TDBListItem> item(NewItem());
    TDBListItem* raw = item.release();
    append(raw);
    // The caller fills the key afterwards; the next search indexes it.
    dropIndex();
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
        if (index_)
            index_->Erase(item);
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
    dropIndex();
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

int TDBList::IndexOfKey(const TDBListItem* Item) const { return IndexOf(findFirst(Item, false, nullptr)); }

int TDBList::IndexOfDuplicate(const TDBListItem* Item) const { return IndexOf(findFirst(Item, true, nullptr)); }

void TDBList::ReplaceAll(const TDBList* Source)
{
    if (!Source)
        throw EAssignError("Cannot fill a " + ClassName() + " from a nil list");
    checkChangesAllowed();
    // Everything that can fail comes before the first change: the copies, the
    // statements, and the transaction.
    std::vector<std::unique_ptr<TDBListItem>> taken;
    std::vector<AnsiString> statements;
    std::unique_ptr<TDBListItem> probe(NewItem());
    TakenRecords seen(probe->Params());
    if (SyncDB)
        statements.push_back("DELETE FROM " + TableName + ";");
    for (int i = 0; i < Source->Count(); ++i) {
        TDBListItem* src = Source->Items(i);
        // As Add after DeleteAll: only a duplicate of a record taken before is refused.
        if (SyncDB) {
            if (seen.HasDuplicateOf(src))
                continue;
            statements.push_back(InsertSQL(src));
        }
        std::unique_ptr<TDBListItem> copy(NewItem());
        copy->Assign(src);
        seen.Add(copy.get());
        taken.push_back(std::move(copy));
    }
    if (SyncDB)
        ExecuteInTransaction(statements);
    Clear();
    for (std::unique_ptr<TDBListItem>& copy : taken) {
        TDBListItem* item = copy.release();
        append(item);
        DoAdd(item);
        DoChange();
    }
}

std::vector<TDBListItem*> TDBList::AddMany(const std::vector<TDBListItem*>& Sources)
{
    checkChangesAllowed();
    std::vector<std::unique_ptr<TDBListItem>> copies(Sources.size());
    std::vector<AnsiString> statements;
    std::unique_ptr<TDBListItem> probe(NewItem());
    TakenRecords seen(probe->Params());
    for (std::size_t i = 0; i < Sources.size(); ++i) {
        TDBListItem* src = Sources[i];
        if (!src)
            continue;
        if (SyncDB) {
            if (findFirst(src, true, nullptr) || seen.HasDuplicateOf(src))
                continue;
            statements.push_back(InsertSQL(src));
        }
        copies[i].reset(NewItem());
        copies[i]->Assign(src);
        seen.Add(copies[i].get());
    }
    std::vector<TDBListItem*> added(Sources.size(), nullptr);
    if (statements.empty() && std::none_of(copies.begin(), copies.end(), [](const auto& c) { return c != nullptr; }))
        return added;
    if (SyncDB)
        ExecuteInTransaction(statements);
    for (std::size_t i = 0; i < copies.size(); ++i)
        if (copies[i]) {
            added[i] = copies[i].release();
            append(added[i]);
        }
    if (events_)
        events_->ChangeSend()->Send(this);
    return added;
}

int TDBList::RemoveMany(const std::vector<const TDBListItem*>& Items)
{
    checkChangesAllowed();
    std::vector<TDBListItem*> chosen;
    std::unordered_set<const TDBListItem*> skip;
    std::vector<AnsiString> statements;
    for (const TDBListItem* item : Items) {
        TDBListItem* r = findFirst(item, false, &skip);
        if (!r)
            continue;
        chosen.push_back(r);
        skip.insert(r);
    }
    if (chosen.empty())
        return 0;
    if (SyncDB)
        ExecuteInTransaction(deleteManySQL(chosen));
    // The records leave the list before the notice and are freed after it,
    // so that no receiver ever sees a freed record in the list.
    std::vector<std::unique_ptr<TDBListItem>> gone;
    gone.reserve(chosen.size());
    for (TDBListItem* r : chosen) {
        gone.emplace_back(r);
        if (index_)
            index_->Erase(r);
    }
    std::erase_if(items_, [&](const TDBListItem* r) { return skip.count(r) != 0; });
    if (events_)
        events_->ChangeSend()->Send(this);
    return static_cast<int>(gone.size());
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
    return JetConnectionString(Provider, DataSource);
}

AnsiString TDBList::ValueSQL(const TDBListItem* Item, const TDBListParamItem* Param) const
{
    switch (Param->DataType) {
    case ptString: {
        AnsiString out = "\"";
        for (char c : Item->*(Param->StringRef)) {
            if (c == '"')
                out += '"';
            out += c;
        }
        return out + "\"";
    }
    case ptInteger:
        return IntToStr(Item->*(Param->IntegerRef));
    case ptDateTime:
        return "#" + FormatDateTime("yyyy/mm/dd hh:nn:ss", Item->*(Param->DateTimeRef)) + "#";
    case ptBoolean:
        return Item->*(Param->BooleanRef) ? "1" : "0";
    }
    return AnsiString();
}

AnsiString TDBList::WhereSQL(const TDBListItem* Item, const TDBListParamItem* Param) const
{
    return Param->FieldName + " = " + ValueSQL(Item, Param);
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
        values += ValueSQL(Item, p);
    }
    return "INSERT INTO " + TableName + "(" + names + ") VALUES(" + values + ");";
}

AnsiString TDBList::DeleteSQL(int Index) const { return deleteSQLFor(Items(Index)); }

AnsiString TDBList::deleteSQLFor(const TDBListItem* Item) const
{
    const TDBListParamItems* params = Item->Params();
    AnsiString where;
    for (int i : params->KeyFields()) {
        if (!where.empty())
            where += " AND ";
        where += WhereSQL(Item, params->Items(i));
    }
    return "DELETE FROM " + TableName + " WHERE " + where + ";";
}

std::vector<AnsiString> TDBList::deleteManySQL(const std::vector<TDBListItem*>& Records) const
{
    // The table has no index, so each statement scans it: one statement per
    // group of keys rather than per record. It deletes what the statements
    // of deleteSQLFor would: every row whose key is one of the records' keys.
    constexpr std::size_t KeysPerStatement = 200;
    std::vector<AnsiString> statements;
    const TDBListParamItems* params = Records.empty() ? nullptr : Records.front()->Params();
    const bool grouped = params && !params->KeyFields().empty() &&
                         std::all_of(Records.begin(), Records.end(),
                                     [params](const TDBListItem* r) { return r->Params() == params; });
    if (!grouped) {
        for (const TDBListItem* r : Records)
            statements.push_back(deleteSQLFor(r));
        return statements;
    }
    AnsiString columns;
    for (int i : params->KeyFields())
        columns += (columns.empty() ? "" : ",") + params->Items(i)->FieldName;
    for (std::size_t first = 0; first < Records.size(); first += KeysPerStatement) {
        AnsiString rows;
        const std::size_t last = std::min(Records.size(), first + KeysPerStatement);
        for (std::size_t k = first; k < last; ++k) {
            AnsiString values;
            for (int i : params->KeyFields())
                values += (values.empty() ? "" : ",") + ValueSQL(Records[k], params->Items(i));
            rows += (rows.empty() ? "(" : ",(") + values + ")";
        }
        statements.push_back("DELETE FROM " + TableName + " WHERE (" + columns + ") IN (VALUES " + rows + ");");
    }
    return statements;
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

void TDBList::ExecuteInTransaction(const std::vector<AnsiString>& Statements)
{
    OpenDB();
    int affected = 0;
    bool begun = false;
    try {
        // Takes the write lock at once, so that a busy file fails before any change.
        connection_->Execute("BEGIN IMMEDIATE;", affected, 0);
        begun = true;
        for (const AnsiString& sql : Statements)
            connection_->Execute(sql, affected, 0);
        connection_->Execute("COMMIT;", affected, 0);
    } catch (...) {
        if (begun) {
            try {
                connection_->Execute("ROLLBACK;", affected, 0);
            } catch (const Exception&) {
                // Closing the connection below rolls back as well.
            }
        }
        CloseDB();
        throw;
    }
    CloseDB();
}

namespace {

// The insert of Item, skipped when the table holds a row with its key
// already; a plain insert for a record class without a key to compare.
AnsiString insertIfAbsentSQL(const TDBList& List, const TDBListItem* Item)
{
    const TDBListParamItems* params = Item->Params();
    if (params->HasAutoKey() || params->KeyFields().empty())
        return List.InsertSQL(Item);
    AnsiString names;
    AnsiString values;
    for (int i = 0; i < params->Count(); ++i) {
        const TDBListParamItem* p = params->Items(i);
        names += (names.empty() ? "" : ",") + p->FieldName;
        values += (values.empty() ? "" : ",") + List.ValueSQL(Item, p);
    }
    AnsiString where;
    for (int i : params->KeyFields())
        where += (where.empty() ? "" : " AND ") + List.WhereSQL(Item, params->Items(i));
    return "INSERT INTO " + List.TableName + "(" + names + ") SELECT " + values + " WHERE NOT EXISTS (SELECT 1 FROM " +
           List.TableName + " WHERE " + where + ");";
}

}  // namespace

bool TDBList::InsertRecord(const TDBListItem* Item)
{
    if (findFirst(Item, true, nullptr))
        return false;
    // Another program (a second window, an import) may have stored the row
    // since this list read the table. The look for it and the insert share
    // one write transaction, so that no race ever stores a second copy; a
    // row found there is the one the list mirrors from now on.
    ExecuteInTransaction({insertIfAbsentSQL(*this, Item)});
    return true;
}

bool TDBList::DeleteRecord(int Index)
{
    // Write-locked from the start, as the insert is: a statement that reads
    // before it asks to write can meet another program's write and fail at
    // once instead of waiting its turn.
    ExecuteInTransaction({DeleteSQL(Index)});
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

bool TDBList::Reload()
{
    std::vector<TDBListItem*> old;
    old.swap(items_);
    dropIndex();
    // Load's own clear notice is not sent: the records held are still shown.
    std::unique_ptr<TDBListEventSend> events = std::move(events_);
    const auto keepOld = [&] {
        for (TDBListItem* item : items_)
            delete item;
        items_.swap(old);
        dropIndex();
        events_ = std::move(events);
    };
    bool loaded = false;
    try {
        loaded = Load();
    } catch (...) {
        keepOld();
        throw;
    }
    const auto same = [](const TDBListItem* a, const TDBListItem* b) {
        const TDBListParamItems* params = a->Params();
        if (params != b->Params())
            return false;
        for (int i = 0; i < params->Count(); ++i)
            if (!params->Items(i)->SameValue(a, b))
                return false;
        return true;
    };
    if (!loaded || std::equal(items_.begin(), items_.end(), old.begin(), old.end(), same)) {
        keepOld();
        return loaded;
    }
    events_ = std::move(events);
    if (SyncDB)
        keyIndex();
    if (events_)
        events_->ChangeSend()->Send(this);
    for (TDBListItem* item : old)
        delete item;
    return true;
}

bool TDBList::Load()
{
    Clear();
    if (!OpenDB())
        return false;
    try {
        int affected = 0;
        std::unique_ptr<TDBRecordset> rows = connection_->Execute("SELECT * FROM " + TableName + ";", affected, 0);
        // The columns are looked up once per record class, not once per row.
        const TDBListParamItems* bound = nullptr;
        std::vector<const TDBField*> fields;
        while (!rows->Eof()) {
            std::unique_ptr<TDBListItem> item(NewItem());
            const TDBListParamItems* params = item->Params();
            if (params != bound) {
                fields.clear();
                for (int i = 0; i < params->Count(); ++i)
                    fields.push_back(&rows->Fields(params->Items(i)->FieldName));
                bound = params;
            }
            TDBListItem* r = item.get();
            for (int i = 0; i < params->Count(); ++i) {
                const TDBListParamItem* p = params->Items(i);
                const TDBField& field = *fields[static_cast<std::size_t>(i)];
                switch (p->DataType) {
                case ptString:
                    r->*(p->StringRef) = field.AsString();
                    break;
                case ptInteger:
                    r->*(p->IntegerRef) = field.AsInteger();
                    break;
                case ptDateTime:
                    if (!field.IsNull())
                        r->*(p->DateTimeRef) = field.AsDateTime();
                    break;
                case ptBoolean:
                    r->*(p->BooleanRef) = field.AsBoolean();
                    break;
                }
            }
            append(item.release());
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
    // A stored list is searched at every tick; index it now rather than at the first.
    if (SyncDB)
        keyIndex();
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
            Item->*(p->StringRef) = field.AsString();
            break;
        case ptInteger:
            Item->*(p->IntegerRef) = field.AsInteger();
            break;
        case ptDateTime:
            if (!field.IsNull())
                Item->*(p->DateTimeRef) = field.AsDateTime();
            break;
        case ptBoolean:
            Item->*(p->BooleanRef) = field.AsBoolean();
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
