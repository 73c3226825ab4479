// Stored lists on a real database file: values that must survive byte for
// byte, statements that fail half-way, and the rules for duplicates.
#include "DbTestSupport.h"

#include "platform/core/Exceptions.h"

using namespace dbtest;
namespace fs = std::filesystem;

namespace {

// A stored channel list of its own in a fresh data home, prepared and loaded.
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
    // A second list on the same file, loaded afresh.
    std::unique_ptr<TDBTvBroadcastItems> reload() const
    {
        auto other = std::make_unique<TDBTvBroadcastItems>();
        other->SyncDB = true;
        EXPECT_TRUE(other->Load());
        return other;
    }
};

TEST(DBStorage, HostileAndOddNamesRoundTripByteForByte)
{
    const std::vector<AnsiString> names = {
        "with \"double\" quotes",
        "it's",
        "semi;colon; DROP TABLE TVChannel;",
        "dash -- comment",
        "Name",
        "AreaStr",
        "ChannelNo",
        "x\" OR \"1\"=\"1",
        "?1 :a @b $c #2020/01/01# [Name]",
        cp932("ＮＨＫ総合・東京"),
        "\x81\x5c\x83\x5c\x95\x5c",     // Shift-JIS with 0x5C trail bytes
        "\x87\x40\xed\x40\xfa\x54",     // NEC and IBM extensions, which have twin codes
        std::string("\xff\xfe\x80\xa0\x81", 5),  // not code page 932 at all
        std::string("nul\0inside", 10),
        std::string(300, 'n'),
        "",
    };
    StoredChannels s;
    for (std::size_t i = 0; i < names.size(); ++i) {
        TDBTvBroadcastItem c;
        makeChannel(c, names[i], 2, -1);
        c.AreaStr = names[i];
        c.GenreName = names[i];
        ASSERT_NE(s.list.Add(&c), nullptr) << i;
    }
    auto loaded = s.reload();
    ASSERT_EQ(loaded->Count(), static_cast<int>(names.size()));
    for (std::size_t i = 0; i < names.size(); ++i) {
        const TDBTvBroadcastItem* c = loaded->Items(static_cast<int>(i));
        EXPECT_EQ(c->Name, names[i]) << i;
        EXPECT_EQ(c->AreaStr, names[i]) << i;
        EXPECT_EQ(c->GenreName, names[i]) << i;
    }

    // Other tools read valid code page 932 as UTF-8 text.
    RawDb raw(s.home.file());
    const auto rows = raw.rows("SELECT Name FROM TVChannel WHERE rowid = 10");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], (Cell{"text", "ＮＨＫ総合・東京"}));
    // Bytes that would not come back unchanged through UTF-8 are kept raw.
    EXPECT_EQ(raw.rows("SELECT typeof(Name) FROM TVChannel WHERE rowid IN (11, 12, 13) ORDER BY rowid"),
              (std::vector<std::vector<Cell>>{{{"text", "text"}}, {{"text", "blob"}}, {{"text", "blob"}}}));

    // Each Remove deletes exactly its own row, whatever the name holds.
    for (std::size_t i = 0; i < names.size(); ++i) {
        TDBTvBroadcastItem probe;
        makeChannel(probe, names[i], 2, -1);
        s.list.Remove(&probe);
        EXPECT_EQ(raw.count("TVChannel"), static_cast<long long>(names.size() - i - 1)) << i;
        EXPECT_EQ(s.list.Count(), static_cast<int>(names.size() - i - 1)) << i;
    }
}

TEST(DBStorage, DeleteRemovesEveryRowWithTheKeyAndNothingElse)
{
    StoredChannels s;
    TDBTvBroadcastItem c;
    makeChannel(c, "Name", 2, -1);
    ASSERT_NE(s.list.Add(&c), nullptr);
    makeChannel(c, "Other", 2, -1);
    ASSERT_NE(s.list.Add(&c), nullptr);
    makeChannel(c, "Name", 2, 0);
    ASSERT_NE(s.list.Add(&c), nullptr);
    RawDb raw(s.home.file());
    // A twin row written by someone else shares the key and goes with it.
    raw.exec("INSERT INTO TVChannel (ChannelNo, ChannelEx, Name, AreaStr) VALUES (2, -1, 'Name', 'twin')");
    s.list.Delete(0);
    EXPECT_EQ(raw.rows("SELECT Name, ChannelEx FROM TVChannel ORDER BY rowid"),
              (std::vector<std::vector<Cell>>{{{"text", "Other"}, {"integer", "-1"}},
                                              {{"text", "Name"}, {"integer", "0"}}}));
}

TEST(DBStorage, DuplicateKeyIsRefusedWithoutStatementOrNotice)
{
    StoredChannels s;
    TDBTvBroadcastItem c;
    makeChannel(c, "A", 1);
    c.AreaStr = "13";
    ASSERT_NE(s.list.Add(&c), nullptr);
    NoticeLog log(&s.list);
    c.AreaStr = "27";  // not part of the key
    EXPECT_EQ(s.list.Add(&c), nullptr);
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(s.list.Count(), 1);
    RawDb raw(s.home.file());
    EXPECT_EQ(raw.count("TVChannel"), 1);

    TDBTvLocalAreaItems areas;
    areas.SyncDB = true;
    ASSERT_TRUE(areas.PrepareDB());
    TDBTvLocalAreaItem a;
    a.AreaStr = "13";
    a.Name = "Tokyo";
    ASSERT_NE(areas.Add(&a), nullptr);
    a.Name = "Other name";
    EXPECT_EQ(areas.Add(&a), nullptr);
    EXPECT_EQ(raw.count("TVLocalArea"), 1);
}

// A statement the database refuses (injected with a trigger) leaves the list,
// the table and every receiver as they were, and reaches the caller.
TEST(DBStorage, RefusedStatementsChangeNothing)
{
    StoredChannels s;
    for (const char* name : {"keep", "stuck"}) {
        TDBTvBroadcastItem c;
        makeChannel(c, name, 1);
        ASSERT_NE(s.list.Add(&c), nullptr);
    }
    RawDb raw(s.home.file());
    raw.exec("CREATE TRIGGER no_bad BEFORE INSERT ON TVChannel WHEN NEW.Name = 'bad' "
             "BEGIN SELECT RAISE(ABORT, 'refused insert'); END");
    raw.exec("CREATE TRIGGER no_delete BEFORE DELETE ON TVChannel WHEN OLD.Name = 'stuck' "
             "BEGIN SELECT RAISE(ABORT, 'refused delete'); END");
    NoticeLog log(&s.list);

    struct Case {
        const char* name;
        std::function<void()> op;
        const char* message;
    };
    const Case cases[] = {
        {"Add", [&] {
             TDBTvBroadcastItem c;
             makeChannel(c, "bad", 1);
             s.list.Add(&c);
         }, "refused insert"},
        {"Delete", [&] { s.list.Delete(1); }, "refused delete"},
        {"Remove", [&] {
             TDBTvBroadcastItem c;
             makeChannel(c, "stuck", 1);
             s.list.Remove(&c);
         }, "refused delete"},
        {"DeleteAll", [&] { s.list.DeleteAll(); }, "refused delete"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.op();
            ADD_FAILURE() << "no error";
        } catch (const EDatabaseError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        EXPECT_TRUE(log.lines.empty());
        ASSERT_EQ(s.list.Count(), 2);
        EXPECT_EQ(s.list.Items(0)->Name, "keep");
        EXPECT_EQ(s.list.Items(1)->Name, "stuck");
        EXPECT_EQ(raw.count("TVChannel"), 2);
    }
}

TEST(DBStorage, ListThatLeadsNowhereAnswersFalseAndAddRaises)
{
    struct Case {
        const char* name;
        const char* provider;
        const char* source;  // below the temporary folder
    };
    const Case cases[] = {
        {"unknown provider", "SQLOLEDB", "ok.mdb"},
        {"missing folder", "Microsoft.Jet.OLEDB.4.0", "no/such/folder/x.mdb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataHome home;
        TDBTvLocalAreaItems list;
        list.Provider = c.provider;
        list.DataSource = (home.dir.path() / c.source).string();
        list.SyncDB = true;
        EXPECT_FALSE(list.PrepareDB());
        EXPECT_FALSE(list.Load());
        TDBTvLocalAreaItem a;
        try {
            list.Add(&a);
            ADD_FAILURE() << "no error";
        } catch (const EDatabaseError& e) {
            EXPECT_NE(std::string(e.what()).find("not open"), std::string::npos) << e.what();
        }
        EXPECT_EQ(list.Count(), 0);
        EXPECT_FALSE(fs::exists(list.DataSource));
    }
}

// Date-time fields and automatic keys, which only record classes of other
// programs use, on a table of their own.
class TLogItem : public TDBListItem {
public:
    const TDBListParamItems* Params() const override
    {
        static const TDBListParamItems params{
            IntegerParam("Id", &TLogItem::Id, kkAuto),
            StringParam("Code", &TLogItem::Code, kkKey1, 8),
            DateTimeParam("Stamp", &TLogItem::Stamp, kkNone),
        };
        return &params;
    }
    std::int32_t Id = 0;
    AnsiString Code;
    TDateTime Stamp = 0;
    void Assign(TPersistent* Source) override
    {
        if (auto* s = dynamic_cast<TLogItem*>(Source)) {
            Id = s->Id;
            Code = s->Code;
            Stamp = s->Stamp;
            return;
        }
        TDBListItem::Assign(Source);
    }
};

class TLogList : public TDBList {
public:
    explicit TLogList(const fs::path& file)
    {
        TableName = "Log";
        DataSource = file.string();
        SyncDB = true;
    }
    TDBListItem* NewItem() const override { return new TLogItem; }
};

TEST(DBStorage, DateTimesAndAutomaticKeys)
{
    testsupport::TempDir dir;
    const fs::path file = dir.path() / "log.mdb";
    const TDateTime stamp = EncodeDateTime(2024, 2, 29, 23, 59, 58);
    {
        TLogList list(file);
        ASSERT_TRUE(list.PrepareDB());
        TLogItem item;
        item.Id = 99;  // never written
        item.Code = "a";
        item.Stamp = stamp;
        ASSERT_NE(list.Add(&item), nullptr);
        ASSERT_NE(list.Add(&item), nullptr);  // an automatic key is never a duplicate
        RawDb raw(file);
        EXPECT_EQ(raw.columns("Log"), (std::vector<std::string>{"Id INTEGER", "Code VARCHAR(8)", "Stamp DATETIME"}));
        EXPECT_EQ(raw.rows("SELECT Id, Stamp FROM Log LIMIT 1"),
                  (std::vector<std::vector<Cell>>{{{"null", ""}, {"text", "2024-02-29 23:59:58"}}}));
        raw.exec("INSERT INTO Log (Code) VALUES ('no stamp')");
    }
    TLogList again(file);
    ASSERT_TRUE(again.Load());
    ASSERT_EQ(again.Count(), 3);
    const auto* first = static_cast<TLogItem*>(again.Items(0));
    EXPECT_DOUBLE_EQ(first->Stamp, stamp);
    EXPECT_EQ(first->Id, 0);
    EXPECT_EQ(static_cast<TLogItem*>(again.Items(2))->Stamp, 0);  // NULL leaves the value as it was
}

// ReadEach fills one record for every row: a row gives none of its values to
// the next, a stamp left NULL and a shorter text included.
TEST(DBStorage, ReadEachGivesEveryRowItsOwnValues)
{
    testsupport::TempDir dir;
    const fs::path file = dir.path() / "log.mdb";
    TLogList list(file);
    ASSERT_TRUE(list.PrepareDB());
    TLogItem item;
    item.Code = "long code";
    item.Stamp = EncodeDateTime(2024, 2, 29, 23, 59, 58);
    ASSERT_NE(list.Add(&item), nullptr);
    RawDb(file).exec("INSERT INTO Log (Code) VALUES ('short')");
    ASSERT_TRUE(list.Load());
    ASSERT_EQ(list.Count(), 2);
    std::vector<std::pair<AnsiString, TDateTime>> rows;
    ASSERT_TRUE(list.ReadEach([&rows](const TDBListItem& Record) {
        const auto& log = static_cast<const TLogItem&>(Record);
        rows.emplace_back(log.Code, log.Stamp);
    }));
    const auto* first = static_cast<TLogItem*>(list.Items(0));
    EXPECT_EQ(rows, (std::vector<std::pair<AnsiString, TDateTime>>{{"long code", first->Stamp}, {"short", 0}}));
}

}  // namespace
