#include "db/DBList.h"

#include "db/DBListBound.h"
#include "db/DBListKeyIndex.h"
#include "db/DBListSchema.h"
#include "platform/core/Exceptions.h"
#include "platform/database/Connection.h"

#include <algorithm>
#include <string>
#include <unordered_set>

namespace {

// Below this many records a scan is as quick as the index and costs no memory.
constexpr std::size_t MinIndexedRecords = 32;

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
    bound_.reset();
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
    // Write-locked from the start, as the insert is: a statement that reads
    // before it asks to write can meet another program's write and fail at
    // once instead of waiting its turn.
    if (SyncDB)
        inTransaction([&] {
            if (!bound().Delete(item)) {
                int affected = 0;
                connection().Execute(Statements().DeleteSQL(item), affected, 0);
            }
        });
    dropOne(item);
}

void TDBList::dropOne(TDBListItem* Item)
{
    DoDelete(Item);
    // A delete handler may have changed the list; find the record again.
    const int at = IndexOf(Item);
    if (at >= 0) {
        items_.erase(items_.begin() + at);
        if (index_)
            index_->Erase(Item);
        delete Item;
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
        ExecuteStatement(Statements().DeleteAllSQL());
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
    std::vector<const TDBListItem*> rows;
    std::unique_ptr<TDBListItem> probe(NewItem());
    TDBListTakenRecords seen(probe->Params());
    for (int i = 0; i < Source->Count(); ++i) {
        TDBListItem* src = Source->Items(i);
        // As Add after DeleteAll: only a duplicate of a record taken before is refused.
        if (SyncDB) {
            if (seen.HasDuplicateOf(src))
                continue;
            rows.push_back(src);
        }
        std::unique_ptr<TDBListItem> copy(NewItem());
        copy->Assign(src);
        seen.Add(copy.get());
        taken.push_back(std::move(copy));
    }
    if (SyncDB)
        inTransaction([&] {
            int affected = 0;
            connection().Execute(Statements().DeleteAllSQL(), affected, 0);
            for (const TDBListItem* row : rows)
                bound().Insert(row);
        });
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
    std::vector<const TDBListItem*> rows;
    std::unique_ptr<TDBListItem> probe(NewItem());
    TDBListTakenRecords seen(probe->Params());
    for (std::size_t i = 0; i < Sources.size(); ++i) {
        TDBListItem* src = Sources[i];
        if (!src)
            continue;
        if (SyncDB) {
            if (findFirst(src, true, nullptr) || seen.HasDuplicateOf(src))
                continue;
            rows.push_back(src);
        }
        copies[i].reset(NewItem());
        copies[i]->Assign(src);
        seen.Add(copies[i].get());
    }
    std::vector<TDBListItem*> added(Sources.size(), nullptr);
    if (rows.empty() && std::none_of(copies.begin(), copies.end(), [](const auto& c) { return c != nullptr; }))
        return added;
    // One prepared insert, bound for each row, in one transaction.
    if (SyncDB)
        inTransaction([&] {
            for (const TDBListItem* row : rows)
                bound().Insert(row);
        });
    for (std::size_t i = 0; i < copies.size(); ++i)
        if (copies[i]) {
            added[i] = copies[i].release();
            append(added[i]);
        }
    if (events_)
        events_->ChangeSend()->Send(this);
    return added;
}

std::vector<TDBListItem*> TDBList::firstOfEachKey(const std::vector<const TDBListItem*>& Items) const
{
    std::vector<TDBListItem*> chosen;
    std::unordered_set<const TDBListItem*> skip;
    for (const TDBListItem* item : Items) {
        TDBListItem* r = item ? findFirst(item, false, &skip) : nullptr;
        if (!r)
            continue;
        chosen.push_back(r);
        skip.insert(r);
    }
    return chosen;
}

int TDBList::RemoveMany(const std::vector<const TDBListItem*>& Items)
{
    checkChangesAllowed();
    const std::vector<TDBListItem*> chosen = firstOfEachKey(Items);
    if (chosen.empty())
        return 0;
    if (SyncDB)
        ExecuteInTransaction(Statements().DeleteManySQL(chosen));
    dropMany(chosen);
    return static_cast<int>(chosen.size());
}

void TDBList::dropMany(const std::vector<TDBListItem*>& Chosen)
{
    // The records leave the list before the notice and are freed after it,
    // so that no receiver ever sees a freed record in the list.
    std::vector<std::unique_ptr<TDBListItem>> gone;
    gone.reserve(Chosen.size());
    const std::unordered_set<const TDBListItem*> leaving(Chosen.begin(), Chosen.end());
    for (TDBListItem* r : Chosen) {
        gone.emplace_back(r);
        if (index_)
            index_->Erase(r);
    }
    std::erase_if(items_, [&](const TDBListItem* r) { return leaving.count(r) != 0; });
    if (events_)
        events_->ChangeSend()->Send(this);
}

std::vector<TDBListItem*> TDBList::AddInMemory(const std::vector<TDBListItem*>& Sources)
{
    std::vector<std::unique_ptr<TDBListItem>> copies;
    for (TDBListItem* src : Sources) {
        if (!src)
            continue;
        copies.emplace_back(NewItem());
        copies.back()->Assign(src);
    }
    std::vector<TDBListItem*> added;
    for (auto& copy : copies) {
        added.push_back(copy.release());
        append(added.back());
    }
    if (added.size() == 1) {
        DoAdd(added.front());
        DoChange();
    } else if (!added.empty() && events_) {
        events_->ChangeSend()->Send(this);
    }
    return added;
}

int TDBList::RemoveInMemory(const std::vector<const TDBListItem*>& Items)
{
    const std::vector<TDBListItem*> chosen = firstOfEachKey(Items);
    if (chosen.size() == 1)
        dropOne(chosen.front());
    else if (!chosen.empty())
        dropMany(chosen);
    return static_cast<int>(chosen.size());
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

// ---- TDBList: storage

AnsiString TDBList::ConnectionString() const
{
    return JetConnectionString(Provider, DataSource);
}

void TDBList::ExecuteStatement(const AnsiString& Sql)
{
    OpenDB();
    try {
        int affected = 0;
        connection().Execute(Sql, affected, 0);
    } catch (...) {
        CloseDB();
        throw;
    }
    CloseDB();
}

void TDBList::ExecuteInTransaction(const std::vector<AnsiString>& Statements)
{
    inTransaction([&] {
        int affected = 0;
        for (const AnsiString& sql : Statements)
            connection().Execute(sql, affected, 0);
    });
}

void TDBList::inTransaction(const std::function<void()>& Work)
{
    OpenDB();
    TDBConnection& db = connection();
    int affected = 0;
    bool begun = false;
    try {
        // Takes the write lock at once, so that a busy file fails before any change.
        db.Execute("BEGIN IMMEDIATE;", affected, 0);
        begun = true;
        Work();
        db.Execute("COMMIT;", affected, 0);
    } catch (...) {
        if (begun) {
            try {
                db.Execute("ROLLBACK;", affected, 0);
            } catch (const Exception&) {
                // Closing the connection rolls back as well; a shared one is
                // rolled back by SQLite itself when the statement failed.
            }
        }
        CloseDB();
        throw;
    }
    CloseDB();
}

bool TDBList::InsertRecord(const TDBListItem* Item)
{
    if (findFirst(Item, true, nullptr))
        return false;
    // Another program (a second window, an import) may have stored the row
    // since this list read the table. The look for it and the insert share
    // one write transaction, so that no race ever stores a second copy; a
    // row found there is the one the list mirrors from now on.
    inTransaction([&] { bound().InsertIfAbsent(Item); });
    return true;
}

bool TDBList::OpenDB()
{
    try {
        TDBConnection& db = connection();
        if (shared_ && db.Connected())
            return true;
        db.SetTarget(Target());
        db.Open();
        return true;
    } catch (const Exception&) {
        return false;
    }
}

void TDBList::CloseDB()
{
    // A shared connection stays open, and the statements prepared on it.
    if (shared_)
        return;
    bound_.reset();
    connection_->Close();
}

void TDBList::ShareConnection(TDBConnection* Connection)
{
    bound_.reset();
    connection_->Close();
    shared_ = Connection;
}

TDBConnection& TDBList::connection() const { return shared_ ? *shared_ : *connection_; }

TDBListBound& TDBList::bound()
{
    if (!bound_) {
        const std::unique_ptr<TDBListItem> scratch(NewItem());
        bound_ = std::make_unique<TDBListBound>(connection(), TableName, scratch->Params());
    }
    return *bound_;
}

bool TDBList::PrepareDB()
{
    const std::unique_ptr<TDBListItem> scratch(NewItem());
    return TDBListSchema(Target(), TableName, scratch->Params()).Prepare();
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
    if (events_)
        events_->ChangeSend()->Send(this);
    for (TDBListItem* item : old)
        delete item;
    return true;
}

bool TDBList::Load()
{
    Clear();
    // The key index is made by the first search (the first tick, or the first
    // list shown), after the window has been painted rather than before.
    return readRows([this](const TDBListBound& Rows) {
        std::unique_ptr<TDBListItem> item(NewItem());
        Rows.Read(item.get());
        append(item.release());
    });
}

bool TDBList::ReadEach(const std::function<void(const TDBListItem& Record)>& Row)
{
    // One record filled again for each row: its texts keep their room, and
    // no record is made and destroyed per row.
    const std::unique_ptr<TDBListItem> blank(NewItem());
    const std::unique_ptr<TDBListItem> record(NewItem());
    return readRows([&](const TDBListBound& Rows) {
        Rows.Read(record.get(), blank.get());
        Row(*record);
    });
}

bool TDBList::readRows(const std::function<void(const TDBListBound& Rows)>& Row)
{
    if (!OpenDB())
        return false;
    try {
        // The columns in the record class's order, read by position straight into the records.
        TDBListBound& rows = bound();
        rows.Select();
        while (rows.Next())
            Row(rows);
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
