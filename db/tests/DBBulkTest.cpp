// Changes of many records at once: a downloaded region list replacing the
// stored one, ticking and unticking many stations, each all or nothing in
// one transaction; and the key index against a plain scan.
#include "DbTestSupport.h"

#include "platform/core/Exceptions.h"

#include <functional>
#include <random>

using namespace dbtest;
namespace fs = std::filesystem;

namespace {

// A stored list of its own in a fresh data home, prepared and loaded.
template <class List>
struct Stored {
    DataHome home;
    List list;
    Stored()
    {
        fs::create_directories(home.folder());
        list.SyncDB = true;
        EXPECT_TRUE(list.PrepareDB());
        EXPECT_TRUE(list.Load());
    }
    std::vector<std::vector<Cell>> rows(const char* table)
    {
        RawDb raw(home.file());
        return raw.rows(std::string("SELECT * FROM ") + table + " ORDER BY rowid");
    }
};

// Every notice, with Arg told apart: a record, the list itself, or nothing.
class BulkLog {
public:
    explicit BulkLog(TDBList* list) : list_(list), rec_(list)
    {
        rec_.OnAdd = [this](TObject*, TObject* arg) { note("add", arg); };
        rec_.OnDelete = [this](TObject*, TObject* arg) { note("delete", arg); };
        rec_.OnClear = [this](TObject*, TObject* arg) { note("clear", arg); };
        rec_.OnChange = [this](TObject*, TObject* arg) { note("change", arg); };
    }
    std::vector<std::string> lines;

private:
    void note(const char* what, TObject* arg)
    {
        std::string line = std::string(what) + " n=" + std::to_string(list_->Count());
        if (TDBList::IsBulkChange(list_, arg))
            line += " bulk";
        else if (auto* item = dynamic_cast<TDBListItem*>(arg))
            line += " at=" + std::to_string(list_->IndexOf(item));
        lines.push_back(line);
    }
    TDBList* list_;
    TDBListEventRec rec_;
};

// 46 regions as a download brings them; the code "13" twice, as a page may.
void fillRegions(TDBTvLocalAreaItems& areas)
{
    for (int i = 0; i < 46; ++i) {
        TDBTvLocalAreaItem* a = areas.AddNew();
        a->AreaStr = i == 30 ? "13" : std::to_string(i + 1);
        a->Name = cp932("地域" + std::to_string(i + 1));
    }
}

std::vector<std::string> areaCodes(const TDBTvLocalAreaItems& list)
{
    std::vector<std::string> out;
    for (int i = 0; i < list.Count(); ++i)
        out.push_back(list.Items(i)->AreaStr + "=" + list.Items(i)->Name);
    return out;
}

void storeOldRegions(TDBTvLocalAreaItems& list)
{
    for (const char* code : {"old1", "13", "old2"}) {
        TDBTvLocalAreaItem a;
        a.AreaStr = code;
        a.Name = "before";
        ASSERT_NE(list.Add(&a), nullptr);
    }
}

TEST(DBBulk, ReplaceAllGivesTheRowsAndNoticesOfDeleteAllAndAdd)
{
    TDBTvLocalAreaItems downloaded;
    fillRegions(downloaded);
    for (bool sync : {true, false}) {
        SCOPED_TRACE(sync ? "stored list" : "plain list");
        Stored<TDBTvLocalAreaItems> before, after;
        before.list.SyncDB = after.list.SyncDB = sync;
        storeOldRegions(before.list);
        storeOldRegions(after.list);

        BulkLog beforeLog(&before.list);
        before.list.DeleteAll();
        for (int i = 0; i < downloaded.Count(); ++i)
            before.list.Add(downloaded.Items(i));

        BulkLog afterLog(&after.list);
        after.list.ReplaceAll(&downloaded);

        EXPECT_EQ(afterLog.lines, beforeLog.lines);
        EXPECT_EQ(areaCodes(after.list), areaCodes(before.list));
        EXPECT_EQ(after.rows("TVLocalArea"), before.rows("TVLocalArea"));
        // The stored list refuses the second "13"; a plain one keeps it.
        EXPECT_EQ(after.list.Count(), sync ? 45 : 46);
        EXPECT_EQ(after.rows("TVLocalArea").size(), sync ? 45u : 0u);
        EXPECT_EQ(downloaded.Count(), 46);  // the source stays as it was
    }
}

// A refusal injected on the tenth region: nothing stored, nothing sent, the
// list and table as they were, and the one error reaches the caller.
TEST(DBBulk, ReplaceAllFailingOnTheTenthRegionChangesNothing)
{
    TDBTvLocalAreaItems downloaded;
    fillRegions(downloaded);
    Stored<TDBTvLocalAreaItems> s;
    storeOldRegions(s.list);
    const auto rowsBefore = s.rows("TVLocalArea");
    {
        RawDb raw(s.home.file());
        raw.exec("CREATE TRIGGER no_tenth BEFORE INSERT ON TVLocalArea WHEN NEW.AreaStr = '10' "
                 "BEGIN SELECT RAISE(ABORT, 'refused region'); END");
    }
    BulkLog log(&s.list);
    try {
        s.list.ReplaceAll(&downloaded);
        ADD_FAILURE() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("refused region"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(areaCodes(s.list), (std::vector<std::string>{"old1=before", "13=before", "old2=before"}));
    EXPECT_EQ(s.rows("TVLocalArea"), rowsBefore);
    // The file is not left locked: the next change goes through.
    TDBTvLocalAreaItem a;
    a.AreaStr = "new";
    EXPECT_NE(s.list.Add(&a), nullptr);
    EXPECT_EQ(s.rows("TVLocalArea").size(), 4u);
}

std::vector<std::unique_ptr<TDBTvBroadcastItem>> makeChannels(int count, int firstNo = 0)
{
    std::vector<std::unique_ptr<TDBTvBroadcastItem>> out;
    for (int i = 0; i < count; ++i) {
        auto c = std::make_unique<TDBTvBroadcastItem>();
        makeChannel(*c, cp932("局" + std::to_string(firstNo + i)), firstNo + i);
        c->AreaStr = "13";
        c->GenreName = "g";
        c->UseTvGuide = true;
        out.push_back(std::move(c));
    }
    return out;
}

template <class T>
std::vector<T*> pointers(const std::vector<std::unique_ptr<TDBTvBroadcastItem>>& items)
{
    std::vector<T*> out;
    for (const auto& i : items)
        out.push_back(i.get());
    return out;
}

TEST(DBBulk, AddManyStoresAThousandWithOneNotice)
{
    Stored<TDBTvBroadcastItems> s;
    auto stored = makeChannels(1);
    ASSERT_NE(s.list.Add(stored[0].get()), nullptr);
    auto batch = makeChannels(1000);         // its first one is already stored
    batch.push_back(std::move(makeChannels(1, 500)[0]));  // and one twice in the batch
    BulkLog log(&s.list);
    std::vector<TDBListItem*> sources = pointers<TDBListItem>(batch);
    sources.insert(sources.begin() + 3, nullptr);  // skipped
    const std::vector<TDBListItem*> added = s.list.AddMany(sources);

    EXPECT_EQ(log.lines, (std::vector<std::string>{"change n=1000 bulk"}));
    ASSERT_EQ(added.size(), sources.size());
    EXPECT_EQ(added[0], nullptr);      // duplicate of a stored record
    EXPECT_EQ(added[3], nullptr);      // nil source
    EXPECT_EQ(added.back(), nullptr);  // duplicate of one added before in the call
    ASSERT_NE(added[1], nullptr);
    EXPECT_NE(added[1], sources[1]);   // a copy; the source stays with the caller
    EXPECT_EQ(s.list.Count(), 1000);
    EXPECT_EQ(s.list.IndexOf(added[1]), 1);
    EXPECT_EQ(s.list.IndexOfKey(batch[500].get()), 500);

    // The table holds exactly what the list holds, in the same order.
    auto reloaded = std::make_unique<TDBTvBroadcastItems>();
    ASSERT_TRUE(reloaded->Load());
    ASSERT_EQ(reloaded->Count(), 1000);
    for (int i = 0; i < 1000; i += 99) {
        EXPECT_EQ(reloaded->Items(i)->Name, s.list.Items(i)->Name) << i;
        EXPECT_EQ(reloaded->Items(i)->UseTvGuide, true) << i;
    }

    // Nothing to add: no statement, no notice.
    log.lines.clear();
    EXPECT_EQ(s.list.AddMany({sources[1], nullptr}), (std::vector<TDBListItem*>{nullptr, nullptr}));
    EXPECT_TRUE(log.lines.empty());
}

TEST(DBBulk, RemoveManyTakesTheFirstOfEachKeyWithOneNotice)
{
    Stored<TDBTvBroadcastItems> s;
    auto channels = makeChannels(100);
    s.list.AddMany(pointers<TDBListItem>(channels));
    {
        // A twin row written by someone else, loaded after the others.
        RawDb raw(s.home.file());
        raw.exec("INSERT INTO TVChannel (ChannelNo, ChannelEx, Name, AreaStr) VALUES (7, -1, '" +
                 utf8(channels[7]->Name) + "', 'twin')");
    }
    ASSERT_TRUE(s.list.Load());
    ASSERT_EQ(s.list.Count(), 101);
    BulkLog log(&s.list);
    TDBTvBroadcastItem unknown;
    makeChannel(unknown, "none", 5000);
    // Channel 7 twice: the first record, then its twin. Then 3 and one unknown.
    const int removed = s.list.RemoveMany({channels[7].get(), channels[7].get(), channels[3].get(), &unknown});
    EXPECT_EQ(removed, 3);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"change n=98 bulk"}));
    EXPECT_EQ(s.list.IndexOfKey(channels[7].get()), -1);
    EXPECT_EQ(s.list.IndexOfKey(channels[8].get()), 6);
    RawDb raw(s.home.file());
    EXPECT_EQ(raw.count("TVChannel"), 98);

    log.lines.clear();
    EXPECT_EQ(s.list.RemoveMany({&unknown}), 0);
    EXPECT_TRUE(log.lines.empty());
}

// Rows written or deleted by other means: the list follows in memory only, with the
// notices of a single change or of a bulk one, and leaves the table alone, also when
// its changes are refused.
TEST(DBBulk, InMemoryChangesFollowRowsWithoutTouchingTheTable)
{
    struct Case {
        const char* what;
        int count;  // records added, then removed again
        std::vector<std::string> addNotices;
        std::vector<std::string> removeNotices;
    };
    const Case cases[] = {
        {"one record", 1, {"add n=3 at=2", "change n=3"}, {"delete n=3 at=2", "change n=2"}},
        {"three records", 3, {"change n=5 bulk"}, {"change n=2 bulk"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Stored<TDBTvBroadcastItems> s;
        auto stored = makeChannels(2);
        s.list.AddMany(pointers<TDBListItem>(stored));
        const auto tableBefore = s.rows("TVChannel");
        // The rows never reach the table: the list is told they are there.
        auto more = makeChannels(c.count, 300);
        s.list.RefuseChanges(EDatabaseError("refused here"));
        BulkLog log(&s.list);
        std::vector<TDBListItem*> sources = pointers<TDBListItem>(more);
        sources.push_back(nullptr);  // skipped
        const std::vector<TDBListItem*> added = s.list.AddInMemory(sources);
        EXPECT_EQ(log.lines, c.addNotices);
        ASSERT_EQ(added.size(), static_cast<std::size_t>(c.count));
        EXPECT_NE(added[0], sources[0]);  // a copy; the source stays with the caller
        EXPECT_EQ(s.list.IndexOf(added[0]), 2);
        EXPECT_EQ(s.list.Count(), 2 + c.count);

        log.lines.clear();
        std::vector<const TDBListItem*> keys(sources.begin(), sources.end());
        keys.push_back(sources[0]);  // its key is taken once
        EXPECT_EQ(s.list.RemoveInMemory(keys), c.count);
        EXPECT_EQ(log.lines, c.removeNotices);
        EXPECT_EQ(s.list.Count(), 2);
        EXPECT_EQ(s.list.IndexOfKey(more[0].get()), -1);
        EXPECT_EQ(s.rows("TVChannel"), tableBefore);

        log.lines.clear();
        EXPECT_EQ(s.list.RemoveInMemory({more[0].get()}), 0);
        EXPECT_TRUE(log.lines.empty());
    }
}

// Unticking many at once deletes exactly their rows, whatever the names hold,
// across more keys than one statement takes.
TEST(DBBulk, RemoveManyDeletesExactlyItsRowsWhateverTheNames)
{
    const std::vector<AnsiString> odd = {
        "with \"double\" quotes", "it's", "semi;colon; DROP TABLE TVChannel;", "x\" OR \"1\"=\"1",
        "?1 :a @b $c #2020/01/01# [Name]", cp932("ＮＨＫ総合・東京"), "\x81\x5c\x83\x5c",
        std::string("\xff\xfe\x80\xa0\x81", 5), std::string("nul\0inside", 10), "",
    };
    Stored<TDBTvBroadcastItems> s;
    std::vector<std::unique_ptr<TDBTvBroadcastItem>> channels;
    for (int i = 0; i < 500; ++i) {
        auto c = std::make_unique<TDBTvBroadcastItem>();
        makeChannel(*c, odd[static_cast<std::size_t>(i) % odd.size()], i / 10, i % 3 - 1);
        channels.push_back(std::move(c));
    }
    s.list.AddMany(pointers<TDBListItem>(channels));
    ASSERT_EQ(s.list.Count(), 500);
    // Every other one goes: 250 keys, more than one statement holds.
    std::vector<const TDBListItem*> gone;
    for (std::size_t i = 0; i < channels.size(); i += 2)
        gone.push_back(channels[i].get());
    EXPECT_EQ(s.list.RemoveMany(gone), 250);
    auto reloaded = std::make_unique<TDBTvBroadcastItems>();
    ASSERT_TRUE(reloaded->Load());
    ASSERT_EQ(reloaded->Count(), 250);
    for (int i = 0; i < 250; ++i) {
        const TDBTvBroadcastItem* kept = channels[static_cast<std::size_t>(2 * i + 1)].get();
        EXPECT_TRUE(reloaded->Items(i)->SameKey(kept)) << i;
        EXPECT_TRUE(s.list.Items(i)->SameKey(kept)) << i;
    }
}

// A statement refused half-way (trigger) leaves the list, the table and the
// receivers as they were, and raises one error.
TEST(DBBulk, FailureHalfWayStoresNoneAndRemovesNone)
{
    Stored<TDBTvBroadcastItems> s;
    auto stored = makeChannels(10, 9000);
    s.list.AddMany(pointers<TDBListItem>(stored));
    {
        RawDb raw(s.home.file());
        raw.exec("CREATE TRIGGER no_500 BEFORE INSERT ON TVChannel WHEN NEW.ChannelNo = 500 "
                 "BEGIN SELECT RAISE(ABORT, 'refused insert'); END");
        raw.exec("CREATE TRIGGER no_9005 BEFORE DELETE ON TVChannel WHEN OLD.ChannelNo = 9005 "
                 "BEGIN SELECT RAISE(ABORT, 'refused delete'); END");
    }
    auto batch = makeChannels(1000);
    struct Case {
        const char* name;
        std::function<void()> op;
        const char* message;
    };
    const Case cases[] = {
        {"AddMany", [&] { s.list.AddMany(pointers<TDBListItem>(batch)); }, "refused insert"},
        {"RemoveMany", [&] { s.list.RemoveMany(pointers<const TDBListItem>(stored)); }, "refused delete"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BulkLog log(&s.list);
        int errors = 0;
        try {
            c.op();
        } catch (const EDatabaseError& e) {
            ++errors;
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        EXPECT_EQ(errors, 1);
        EXPECT_TRUE(log.lines.empty());
        ASSERT_EQ(s.list.Count(), 10);
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(s.list.Items(i)->ChannelNo, 9000 + i);
        EXPECT_EQ(s.list.IndexOfKey(stored[4].get()), 4);
        RawDb raw(s.home.file());
        EXPECT_EQ(raw.count("TVChannel"), 10);
    }
}

// The index answers as a scan from index 0 would, through every kind of change,
// with keys that stand more than once in a plain list.
TEST(DBBulk, KeyIndexAnswersAsAScan)
{
    std::mt19937 random(14);
    TDBTvBroadcastItems list;
    const auto scan = [&](const TDBListItem* probe) {
        for (int i = 0; i < list.Count(); ++i)
            if (list.Items(i)->SameKey(probe))
                return i;
        return -1;
    };
    const auto randomChannel = [&](TDBTvBroadcastItem& c) {
        // Few distinct keys, so that most of them stand several times.
        makeChannel(c, std::string(1, static_cast<char>('a' + random() % 3)), static_cast<int>(random() % 20),
                    static_cast<int>(random() % 2) - 1);
        c.AreaStr = std::to_string(random() % 5);  // not part of the key
    };
    for (int step = 0; step < 3000; ++step) {
        TDBTvBroadcastItem c;
        randomChannel(c);
        switch (random() % 7) {
        case 0:
        case 1:
            list.Add(&c);
            break;
        case 2:
            randomChannel(*list.AddNew());
            break;
        case 3:
            list.Remove(&c);
            break;
        case 4:
            if (list.Count() > 0)
                list.Delete(static_cast<int>(random() % static_cast<unsigned>(list.Count())));
            break;
        case 5: {
            std::vector<std::unique_ptr<TDBTvBroadcastItem>> some(3);
            std::vector<const TDBListItem*> probes;
            for (auto& p : some) {
                p = std::make_unique<TDBTvBroadcastItem>();
                randomChannel(*p);
                probes.push_back(p.get());
            }
            if (random() % 2) {
                std::vector<TDBListItem*> sources(probes.size());
                for (std::size_t i = 0; i < probes.size(); ++i)
                    sources[i] = some[i].get();
                list.AddMany(sources);
            } else {
                list.RemoveMany(probes);
            }
            break;
        }
        case 6:
            if (random() % 50 == 0)
                list.Clear();
            break;
        }
        TDBTvBroadcastItem probe;
        randomChannel(probe);
        ASSERT_EQ(list.IndexOfKey(&probe), scan(&probe)) << "step " << step << ", " << list.Count() << " records";
        ASSERT_EQ(list.IndexOfDuplicate(&probe), scan(&probe)) << "step " << step;
        if (list.Count() > 0) {
            const int at = static_cast<int>(random() % static_cast<unsigned>(list.Count()));
            ASSERT_EQ(list.IndexOf(list.Items(at)), at);
        }
    }
}

}  // namespace
