// Whole rows taken out and put back: every column exactly as stored (also columns and
// values another program wrote), each change in one transaction, refused when the rows
// were changed meanwhile, and nothing changed by a change that fails.
#include "DbTestSupport.h"

#include "db/DBStoredRows.h"
#include "platform/core/Exceptions.h"
#include "platform/database/Connection.h"

#include <memory>

using namespace dbtest;
namespace fs = std::filesystem;

namespace {

struct StoredChannels {
    DataHome home;
    TDBTvBroadcastItems list;
    StoredChannels()
    {
        fs::create_directories(home.folder());
        list.SyncDB = true;
        EXPECT_TRUE(list.PrepareDB());
        EXPECT_TRUE(list.Load());
    }
    std::vector<std::vector<Cell>> rows()
    {
        RawDb raw(home.file());
        return raw.rows("SELECT * FROM TVChannel ORDER BY ChannelNo, Name");
    }
    void exec(const std::string& sql)
    {
        RawDb raw(home.file());
        raw.exec(sql);
    }
};

std::unique_ptr<TDBTvBroadcastItem> station(int no, const std::string& name)
{
    auto s = std::make_unique<TDBTvBroadcastItem>();
    s->ChannelNo = no;
    s->ChannelEx = -1;
    s->Name = cp932(name);
    s->AreaStr = "13";
    s->UseTvGuide = true;
    s->GenreName = cp932("地上波");
    return s;
}

std::vector<TDBListItem*> pointers(const std::vector<std::unique_ptr<TDBTvBroadcastItem>>& items)
{
    std::vector<TDBListItem*> out;
    for (const auto& i : items)
        out.push_back(i.get());
    return out;
}

std::vector<std::string> names(const TDBTvBroadcastItems& list)
{
    std::vector<std::string> out;
    for (int i = 0; i < list.Count(); ++i)
        out.push_back(list.Items(i)->Name);
    return out;
}

// Rows as another program leaves them: values this program never writes, a column of its
// own, a real where an integer is expected, a text the list would write as a number.
void writeForeignValues(StoredChannels& s)
{
    s.exec("ALTER TABLE TVChannel ADD COLUMN Memo TEXT;"
           "UPDATE TVChannel SET Enabled = 1, ExtendTime = 90, IndexNo = 7, Memo = 'x', PageNo = 2.5, "
           "ExtensionIndex = '3', BsAnalog = 1 WHERE ChannelNo = 2;");
}

TEST(DBStoredRows, TakenRowsComeBackByteForByte)
{
    StoredChannels s;
    for (int i = 1; i <= 3; ++i)
        ASSERT_NE(s.list.Add(station(i, "局" + std::to_string(i)).get()), nullptr);
    writeForeignValues(s);
    const auto before = s.rows();

    NoticeLog log(&s.list);
    const auto two = station(2, "局2");
    TDBRowSet taken = TakeRows(s.list, {two.get()});
    ASSERT_EQ(taken.Count(), 1);
    EXPECT_EQ(s.rows().size(), 2u);
    EXPECT_EQ(names(s.list), (std::vector<std::string>{cp932("局1"), cp932("局3")}));

    PutBackRows(s.list, taken);
    EXPECT_EQ(s.rows(), before);
    ASSERT_EQ(s.list.Count(), 3);
    // The record reads the row as a new start would.
    const TDBTvBroadcastItem* back = s.list.Items(2);
    EXPECT_EQ(back->ExtendTime, 90);
    EXPECT_EQ(back->IndexNo, 7);
    EXPECT_TRUE(back->Enabled);
    // One delete, then one add, each closed by its change notice.
    ASSERT_EQ(log.lines.size(), 4u);

    TakeBackRows(s.list, taken);
    EXPECT_EQ(s.rows().size(), 2u);
    EXPECT_EQ(s.list.Count(), 2);
}

TEST(DBStoredRows, StoredRowsGoAndComeBackAsStored)
{
    StoredChannels s;
    std::vector<std::unique_ptr<TDBTvBroadcastItem>> sources;
    for (int i = 0; i < 450; ++i)  // more than one statement's worth of keys
        sources.push_back(station(i, "局" + std::to_string(i)));
    std::vector<TDBListItem*> add = pointers(sources);
    add.push_back(sources[3].get());  // twice in one call: stored once
    TDBRowSet stored = StoreRecords(s.list, add);
    EXPECT_EQ(stored.Count(), 450);
    EXPECT_EQ(s.list.Count(), 450);
    const auto rows = s.rows();
    ASSERT_EQ(rows.size(), 450u);

    // Stored already: nothing to do, no step.
    EXPECT_EQ(StoreRecords(s.list, {sources[0].get()}).Count(), 0);

    TakeBackRows(s.list, stored);
    EXPECT_TRUE(s.rows().empty());
    EXPECT_EQ(s.list.Count(), 0);
    PutBackRows(s.list, stored);
    EXPECT_EQ(s.rows(), rows);
    EXPECT_EQ(s.list.Count(), 450);
}

struct ChangedCase {
    const char* name;
    bool stored;           // the step stored the row (else it deleted it)
    const char* meanwhile;  // what another program does before the step is taken back
};

TEST(DBStoredRows, RowsChangedMeanwhileAreLeftAsTheyAre)
{
    const ChangedCase cases[] = {
        {"stored row changed", true, "UPDATE TVChannel SET ExtendTime = 5 WHERE ChannelNo = 1;"},
        {"stored row deleted", true, "DELETE FROM TVChannel WHERE ChannelNo = 1;"},
        {"stored row twice", true,
         "INSERT INTO TVChannel SELECT * FROM TVChannel WHERE ChannelNo = 1;"},
        {"deleted row back", false,
         "INSERT INTO TVChannel(ChannelNo, ChannelEx, Name, IndexNo) VALUES (1, -1, 'A', 3);"},
    };
    for (const ChangedCase& c : cases) {
        SCOPED_TRACE(c.name);
        StoredChannels s;
        const auto one = station(1, "A");
        TDBRowSet rows;
        if (c.stored) {
            rows = StoreRecords(s.list, {one.get()});
        } else {
            ASSERT_NE(s.list.Add(one.get()), nullptr);
            rows = TakeRows(s.list, {one.get()});
        }
        ASSERT_EQ(rows.Count(), 1);
        s.exec(c.meanwhile);
        const auto before = s.rows();
        const int count = s.list.Count();
        if (c.stored)
            EXPECT_THROW(TakeBackRows(s.list, rows), EDBRowsChanged);
        else
            EXPECT_THROW(PutBackRows(s.list, rows), EDBRowsChanged);
        EXPECT_EQ(s.rows(), before);
        EXPECT_EQ(s.list.Count(), count);
    }
}

TEST(DBStoredRows, ALockedFileChangesNothing)
{
    StoredChannels s;
    std::vector<std::unique_ptr<TDBTvBroadcastItem>> sources;
    for (int i = 0; i < 5; ++i)
        sources.push_back(station(i, "局" + std::to_string(i)));
    const std::vector<TDBListItem*> add = pointers(sources);
    TDBRowSet stored = StoreRecords(s.list, add);
    TakeBackRows(s.list, stored);

    RawDb holder(s.home.file());
    holder.exec("BEGIN IMMEDIATE;");
    // No waiting for the lock: the test is about what a failure leaves.
    TDBSharedBusyWait noWait(0);
    NoticeLog log(&s.list);
    EXPECT_THROW(PutBackRows(s.list, stored), EDatabaseError);
    EXPECT_THROW(StoreRecords(s.list, add), EDatabaseError);
    holder.exec("ROLLBACK;");
    EXPECT_TRUE(s.rows().empty());
    EXPECT_EQ(s.list.Count(), 0);
    EXPECT_TRUE(log.lines.empty());
    EXPECT_TRUE(s.list.SyncDB);
}

}  // namespace
