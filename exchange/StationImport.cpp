#include "exchange/StationImport.h"

#include "db/DBTvBroadcast.h"
#include "platform/database/Connection.h"

#include <cstring>
#include <string>
#include <unordered_set>

namespace {

// The list's key fields (ChannelNo, ChannelEx, Name) as one byte string, so
// that a whole list is checked in one pass instead of one search per station.
std::string keyOf(const TDBTvBroadcastItem& Station)
{
    std::string key(2 * sizeof(std::int32_t), '\0');
    std::memcpy(key.data(), &Station.ChannelNo, sizeof(std::int32_t));
    std::memcpy(key.data() + sizeof(std::int32_t), &Station.ChannelEx, sizeof(std::int32_t));
    return key + Station.Name;
}

// Runs the statements of one transaction; rolls back unless committed.
class Transaction {
public:
    explicit Transaction(TDBConnection& Connection) : connection_(Connection) { run("BEGIN IMMEDIATE;"); }
    ~Transaction()
    {
        if (!done_) {
            try {
                run("ROLLBACK;");
            } catch (...) {
                // Closing the connection drops the transaction anyway.
            }
        }
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void run(std::string_view Sql)
    {
        int affected = 0;
        connection_.Execute(Sql, affected, 0);
    }
    void commit()
    {
        run("COMMIT;");
        done_ = true;
    }

private:
    TDBConnection& connection_;
    bool done_ = false;
};

// Lets records into the list without writing them again.
class MemoryOnly {
public:
    explicit MemoryOnly(TDBTvBroadcastItems& List) : list_(List), was_(List.SyncDB) { list_.SyncDB = false; }
    ~MemoryOnly() { list_.SyncDB = was_; }
    MemoryOnly(const MemoryOnly&) = delete;
    MemoryOnly& operator=(const MemoryOnly&) = delete;

private:
    TDBTvBroadcastItems& list_;
    bool was_;
};

}  // namespace

TImportCounts ImportStations(TDBTvBroadcastItems& List,
                             const std::vector<std::unique_ptr<TDBTvBroadcastItem>>& Stations)
{
    TImportCounts counts;
    std::unordered_set<std::string> stored;
    stored.reserve(static_cast<std::size_t>(List.Count()) + Stations.size());
    for (int i = 0; i < List.Count(); ++i)
        stored.insert(keyOf(*List.Items(i)));
    std::vector<TDBTvBroadcastItem*> fresh;
    for (const auto& station : Stations) {
        if (stored.insert(keyOf(*station)).second)
            fresh.push_back(station.get());
        else
            ++counts.AlreadyStored;
    }
    if (fresh.empty())
        return counts;

    if (List.SyncDB) {
        TDBConnection connection;
        connection.ConnectionString = List.ConnectionString();
        connection.Open();
        Transaction transaction(connection);
        for (const TDBTvBroadcastItem* station : fresh)
            transaction.run(List.InsertSQL(station));
        transaction.commit();
    }
    // The rows are in; now the list follows, without writing them twice.
    MemoryOnly memoryOnly(List);
    for (TDBTvBroadcastItem* station : fresh)
        List.Add(station);
    counts.Added = static_cast<int>(fresh.size());
    return counts;
}
