#include "db/DBStoredRows.h"

#include "db/DBList.h"
#include "db/DBListStatements.h"
#include "platform/database/Connection.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_set>

TDBRowSet::TDBRowSet() = default;
TDBRowSet::~TDBRowSet() = default;
TDBRowSet::TDBRowSet(TDBRowSet&&) noexcept = default;
TDBRowSet& TDBRowSet::operator=(TDBRowSet&&) noexcept = default;

namespace {

// The table scans its rows for every key condition: many keys go into one statement.
constexpr std::size_t KeysPerStatement = 200;

// One transaction on a connection of its own; rolled back unless Commit was reached.
class Transaction {
public:
    explicit Transaction(const TDBList& List)
    {
        connection_.SetTarget(List.Target());
        connection_.Open();
        int affected = 0;
        // Takes the write lock at once, so that a busy file fails before any change.
        connection_.Execute("BEGIN IMMEDIATE;", affected, 0);
    }
    ~Transaction()
    {
        if (!committed_) {
            try {
                int affected = 0;
                connection_.Execute("ROLLBACK;", affected, 0);
            } catch (const Exception&) {
                // Closing rolls back as well.
            }
        }
        connection_.Close();
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    TDBConnection& Connection() { return connection_; }
    void Commit()
    {
        int affected = 0;
        connection_.Execute("COMMIT;", affected, 0);
        committed_ = true;
    }

private:
    TDBConnection connection_;
    bool committed_ = false;
};

// The list changes in memory only: its rows have been written already.
class MemoryOnly {
public:
    explicit MemoryOnly(TDBList& List) : list_(List), sync_(List.SyncDB) { list_.SyncDB = false; }
    ~MemoryOnly() { list_.SyncDB = sync_; }
    MemoryOnly(const MemoryOnly&) = delete;
    MemoryOnly& operator=(const MemoryOnly&) = delete;

private:
    TDBList& list_;
    bool sync_;
};

// A list whose rows could not be read refuses every change; its bulk removal of nothing
// raises that refusal and does nothing else.
void checkChangesAllowed(TDBList& List) { List.RemoveMany({}); }

// Reads a record from the current row as the list's loading does.
void readRecord(TDBListItem* Item, TDBRecordset& Rows)
{
    const TDBListParamItems* params = Item->Params();
    for (int i = 0; i < params->Count(); ++i) {
        const TDBListParamItem* p = params->Items(i);
        const TDBField& field = Rows.Fields(p->FieldName);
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

// A stored row with its place in the table.
struct FoundRow {
    std::int64_t RowId;
    std::vector<TDBValue> Values;
    std::unique_ptr<TDBListItem> Record;
};

struct FoundRows {
    std::vector<AnsiString> Columns;
    std::vector<FoundRow> Rows;
};

// Every stored row whose key is the key of one of Keys, in table order; the conditions are
// the list's own, so these are the rows its delete statements would reach.
FoundRows readRowsWithKeys(const TDBList& List, TDBConnection& Connection, const std::vector<const TDBListItem*>& Keys)
{
    FoundRows found;
    if (Keys.empty())
        return found;
    const TDBListParamItems* params = Keys.front()->Params();
    AnsiString columns;
    for (int i : params->KeyFields())
        columns += (columns.empty() ? "" : ",") + params->Items(i)->FieldName;
    std::unordered_set<std::int64_t> seen;
    for (std::size_t first = 0; first < Keys.size(); first += KeysPerStatement) {
        AnsiString rows;
        const std::size_t last = std::min(Keys.size(), first + KeysPerStatement);
        for (std::size_t k = first; k < last; ++k) {
            AnsiString values;
            for (int i : params->KeyFields())
                values += (values.empty() ? "" : ",") + TDBListStatements::ValueSQL(Keys[k], params->Items(i));
            rows += (rows.empty() ? "(" : ",(") + values + ")";
        }
        int affected = 0;
        std::unique_ptr<TDBRecordset> set = Connection.Execute(
            "SELECT rowid, * FROM " + List.TableName + " WHERE (" + columns + ") IN (VALUES " + rows + ");",
            affected, 0);
        if (found.Columns.empty())
            for (int c = 1; c < set->FieldCount(); ++c)
                found.Columns.push_back(set->FieldAt(c).Name());
        for (; !set->Eof(); set->MoveNext()) {
            FoundRow row;
            row.RowId = set->FieldAt(0).Value().Int;
            // A row whose key stands twice among Keys is read by two groups.
            if (!seen.insert(row.RowId).second)
                continue;
            for (int c = 1; c < set->FieldCount(); ++c)
                row.Values.push_back(set->FieldAt(c).Value());
            row.Record.reset(List.NewItem());
            readRecord(row.Record.get(), *set);
            found.Rows.push_back(std::move(row));
        }
    }
    std::sort(found.Rows.begin(), found.Rows.end(),
              [](const FoundRow& a, const FoundRow& b) { return a.RowId < b.RowId; });
    return found;
}

TDBRowSet toRowSet(FoundRows&& Found)
{
    TDBRowSet set;
    set.Columns = std::move(Found.Columns);
    for (FoundRow& row : Found.Rows) {
        set.Rows.push_back(std::move(row.Values));
        set.Records.push_back(std::move(row.Record));
    }
    return set;
}

std::string quoted(const AnsiString& Name)
{
    std::string out = "\"";
    for (char c : Name) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + "\"";
}

void deleteRows(TDBConnection& Connection, const TDBList& List, const std::vector<FoundRow>& Rows)
{
    if (Rows.empty())
        return;
    TDBExactStatement statement(Connection, "DELETE FROM " + quoted(List.TableName) + " WHERE rowid = ?;");
    std::vector<TDBValue> id(1);
    id[0].Type = TDBValue::Integer;
    for (const FoundRow& row : Rows) {
        id[0].Int = row.RowId;
        statement.Run(id);
    }
}

// The list forgets one record per row, by key.
void forgetRecords(TDBList& List, const std::vector<const TDBListItem*>& Records)
{
    MemoryOnly memory(List);
    if (Records.size() == 1)
        List.Remove(Records.front());
    else if (!Records.empty())
        List.RemoveMany(Records);
}

// The list takes a copy of every record.
void adoptRecords(TDBList& List, const std::vector<TDBListItem*>& Records)
{
    MemoryOnly memory(List);
    if (Records.size() == 1)
        List.Add(Records.front());
    else if (!Records.empty())
        List.AddMany(Records);
}

// A row's values in a form that sorts and compares whole rows.
std::string rowImage(const std::vector<TDBValue>& Values)
{
    std::string image;
    for (const TDBValue& v : Values) {
        image += static_cast<char>(v.Type);
        switch (v.Type) {
        case TDBValue::Null:
            break;
        case TDBValue::Integer:
            image.append(reinterpret_cast<const char*>(&v.Int), sizeof v.Int);
            break;
        case TDBValue::Real:
            image.append(reinterpret_cast<const char*>(&v.Float), sizeof v.Float);
            break;
        case TDBValue::Text:
        case TDBValue::Blob: {
            const std::uint64_t size = v.Bytes.size();
            image.append(reinterpret_cast<const char*>(&size), sizeof size);
            image += v.Bytes;
            break;
        }
        }
    }
    return image;
}

std::vector<const TDBListItem*> recordsOf(const TDBRowSet& Rows)
{
    std::vector<const TDBListItem*> records;
    records.reserve(Rows.Records.size());
    for (const auto& r : Rows.Records)
        records.push_back(r.get());
    return records;
}

}  // namespace

TDBRowSet StoreRecords(TDBList& List, const std::vector<TDBListItem*>& Sources)
{
    checkChangesAllowed(List);
    // As AddMany: a source stored already, or one taken earlier in this call, is refused.
    std::vector<TDBListItem*> taken;
    for (TDBListItem* src : Sources) {
        if (!src || List.IndexOfDuplicate(src) != -1)
            continue;
        if (std::any_of(taken.begin(), taken.end(), [src](const TDBListItem* t) { return t->IsDuplicate(src); }))
            continue;
        taken.push_back(src);
    }
    if (taken.empty())
        return {};
    FoundRows stored;
    {
        Transaction transaction(List);
        TDBConnection& connection = transaction.Connection();
        int affected = 0;
        // New rows get places after every row there: a row with the same key that another
        // program stored is not this step's.
        std::int64_t last = 0;
        {
            std::unique_ptr<TDBRecordset> top =
                connection.Execute("SELECT max(rowid) FROM " + List.TableName + ";", affected, 0);
            if (!top->Eof())
                last = top->FieldAt(0).Value().Int;
        }
        for (TDBListItem* src : taken)
            connection.Execute(List.Statements().InsertSQL(src), affected, 0);
        stored = readRowsWithKeys(List, connection, std::vector<const TDBListItem*>(taken.begin(), taken.end()));
        std::erase_if(stored.Rows, [last](const FoundRow& r) { return r.RowId <= last; });
        transaction.Commit();
    }
    TDBRowSet rows = toRowSet(std::move(stored));
    adoptRecords(List, taken);
    return rows;
}

TDBRowSet TakeRows(TDBList& List, const std::vector<const TDBListItem*>& Items)
{
    checkChangesAllowed(List);
    // As RemoveMany: only keys the list holds, each once.
    std::vector<const TDBListItem*> chosen;
    std::unordered_set<const TDBListItem*> seen;
    for (const TDBListItem* item : Items) {
        const int at = item ? List.IndexOfKey(item) : -1;
        if (at == -1)
            continue;
        const TDBListItem* record = List.Items(at);
        if (seen.insert(record).second)
            chosen.push_back(record);
    }
    if (chosen.empty())
        return {};
    FoundRows found;
    {
        Transaction transaction(List);
        found = readRowsWithKeys(List, transaction.Connection(), chosen);
        deleteRows(transaction.Connection(), List, found.Rows);
        transaction.Commit();
    }
    // The records go from the list as they go from the table; copies stay in the rows.
    std::vector<std::unique_ptr<TDBListItem>> keys;
    std::vector<const TDBListItem*> forget;
    for (const TDBListItem* record : chosen) {
        keys.emplace_back(List.NewItem());
        keys.back()->Assign(const_cast<TDBListItem*>(record));  // Assign only reads its source
        forget.push_back(keys.back().get());
    }
    TDBRowSet rows = toRowSet(std::move(found));
    forgetRecords(List, forget);
    return rows;
}

void PutBackRows(TDBList& List, const TDBRowSet& Rows)
{
    checkChangesAllowed(List);
    if (Rows.Rows.empty())
        return;
    {
        Transaction transaction(List);
        TDBConnection& connection = transaction.Connection();
        if (!readRowsWithKeys(List, connection, recordsOf(Rows)).Rows.empty())
            throw EDBRowsChanged("A row with the same key was stored meanwhile");
        std::string names;
        std::string marks;
        for (const AnsiString& column : Rows.Columns) {
            names += (names.empty() ? "" : ",") + quoted(column);
            marks += marks.empty() ? "?" : ",?";
        }
        const std::string sql = "INSERT INTO " + quoted(List.TableName) + "(" + names + ") VALUES(" + marks + ");";
        TDBExactStatement insert(connection, sql);
        for (const std::vector<TDBValue>& row : Rows.Rows)
            insert.Run(row);
        transaction.Commit();
    }
    std::vector<TDBListItem*> records;
    for (const auto& r : Rows.Records)
        records.push_back(r.get());
    adoptRecords(List, records);
}

void TakeBackRows(TDBList& List, const TDBRowSet& Rows)
{
    checkChangesAllowed(List);
    if (Rows.Rows.empty())
        return;
    {
        Transaction transaction(List);
        TDBConnection& connection = transaction.Connection();
        const FoundRows found = readRowsWithKeys(List, connection, recordsOf(Rows));
        std::vector<std::string> stored;
        std::vector<std::string> expected;
        for (const FoundRow& row : found.Rows)
            stored.push_back(rowImage(row.Values));
        for (const std::vector<TDBValue>& row : Rows.Rows)
            expected.push_back(rowImage(row));
        std::sort(stored.begin(), stored.end());
        std::sort(expected.begin(), expected.end());
        if (found.Columns != Rows.Columns || stored != expected)
            throw EDBRowsChanged("The stored rows were changed meanwhile");
        deleteRows(connection, List, found.Rows);
        transaction.Commit();
    }
    forgetRecords(List, recordsOf(Rows));
}
