// The in-memory side of the record lists: keys, copies and notices.
#include "DbTestSupport.h"

#include "platform/core/Exceptions.h"

#include <functional>

using namespace dbtest;

namespace {

// A record class without any key field.
class TNoKeyItem : public TDBListItem {
public:
    // The field table is built once and shared by all records of the class, so the returned
    // pointer stays valid. The kkNone mark keeps Text out of the key.
    const TDBListParamItems* Params() const override
    {
        static const TDBListParamItems params{StringParam("Text", &TNoKeyItem::Text, kkNone, 10)};
        return &params;
    }
    AnsiString Text;
};

// Smallest list for a record class: naming the class to create is the one override needed, and
// there is no table behind it.
template <class Item>
class TTestList : public TDBList {
public:
    TDBListItem* NewItem() const override { return new Item; }
};

// A channel's key is ChannelNo, ChannelEx and Name together, an area's is AreaStr alone. Fields
// outside the key may differ without making two records distinct.
TEST(DBListItem, KeysOfTheChannelAndAreaRecords)
{
    TDBTvBroadcastItem a, b;
    makeChannel(a, "NHK", 1, -1);
    makeChannel(b, "NHK", 1, -1);
    a.AreaStr = "tokyo";
    b.AreaStr = "osaka";  // not part of the key
    EXPECT_TRUE(a.SameKey(&b));
    EXPECT_TRUE(a.IsDuplicate(&b));
    b.Name = "nhk";  // case counts
    EXPECT_FALSE(a.SameKey(&b));
    // The name is put back so that ChannelEx is the one key field that differs.
    b.Name = "NHK";
    b.ChannelEx = 0;
    EXPECT_FALSE(a.SameKey(&b));

    TDBTvLocalAreaItem x, y;
    x.AreaStr = y.AreaStr = "13";
    x.Name = "Tokyo";
    y.Name = "Other";
    EXPECT_TRUE(x.SameKey(&y));
}

// SameKey compares automatic key fields too, while IsDuplicate does not call two records
// duplicates on such a key, since the database hands out the number.
TEST(DBListItem, AutoKeyIsNeverADuplicateAndNoKeyMatchesEverything)
{
    TStampItem s1, s2;
    s1.Code = s2.Code = "c";
    EXPECT_TRUE(s1.SameKey(&s2));
    EXPECT_FALSE(s1.IsDuplicate(&s2));
    s2.Id = 5;
    EXPECT_FALSE(s1.SameKey(&s2));  // the automatic field still counts for the key

    TNoKeyItem n1, n2;
    n1.Text = "a";
    n2.Text = "b";
    // With no key field there is nothing that could differ, so "a" and "b" match.
    EXPECT_TRUE(n1.SameKey(&n2));
    EXPECT_TRUE(n1.IsDuplicate(&n2));
    TTestList<TNoKeyItem> list;
    list.Add(&n1);
    // For the same reason the lookup stops at the first record, whatever its text.
    EXPECT_EQ(list.IndexOfKey(&n2), 0);
}

// Each source field gets a value other than its default, so a field that Assign missed would show
// up in the loop below. A field added to the class needs a value here too, or the loop compares
// two defaults and passes.
TEST(DBListItem, AssignCopiesEveryFieldAndRefusesStrangers)
{
    TDBTvBroadcastItem src;
    src.Name = "n";
    src.ChannelNo = 1;
    src.Enabled = true;
    src.PageNo = 2;
    src.ModeInt = 3;
    src.AreaStr = "a";
    src.ExtensionIndex = 4;
    src.Extended = true;
    src.ExtendTime = 5;
    src.ChannelEx = 6;
    src.UseTvGuide = true;
    src.UseCsAnalog = true;
    src.UseCsDigital = true;
    src.UseBsDigital = true;
    src.BsAnalog = true;
    src.IndexNo = 7;
    src.GenreName = "g";
    TDBTvBroadcastItem copy;
    copy.Assign(&src);
    for (int i = 0; i < copy.Params()->Count(); ++i)
        EXPECT_TRUE(copy.Params()->Items(i)->SameValue(&copy, &src)) << copy.Params()->Items(i)->FieldName;

    // Another record class copies nothing and raises nothing.
    TDBTvLocalAreaItem area;
    area.Name = "x";
    copy.Assign(&area);
    EXPECT_EQ(copy.Name, "n");
    area.Assign(&src);
    EXPECT_EQ(area.Name, "x");

    try {
        TDBTvLocalAreaItems list;
        // A list is no record at all, so this raises an error naming the classes, unlike the
        // record of another class above, which is ignored.
        area.Assign(&list);
        FAIL() << "no error";
    } catch (const EAssignError& e) {
        EXPECT_NE(std::string(e.what()).find("TDBTvLocalAreaItems"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("TDBTvLocalAreaItem"), std::string::npos) << e.what();
    }
}

// "add" goes out once the record is in (n=3 at=2), but "delete" and "clear" go out while the
// records are still there (n=2), so a receiver can still look them up. "change" comes last with
// the new count. A call that finds nothing or gets a bad index sends no notice.
TEST(DBList, NoticesGoOutInOrder)
{
    TDBTvLocalAreaItem a, b;
    a.AreaStr = "a";
    b.AreaStr = "b";
    struct Case {
        const char* name;
        std::function<void(TDBTvLocalAreaItems&)> op;
        std::vector<std::string> notices;
        int countAfter;
    };
    // Every case starts from a list holding a and b.
    const std::vector<Case> cases = {
        {"Add", [&](TDBTvLocalAreaItems& l) { l.Add(&a); }, {"add n=3 at=2", "change n=3"}, 3},
        {"AddNew", [&](TDBTvLocalAreaItems& l) { EXPECT_TRUE(l.AddNew()->AreaStr.empty()); },
         {"add n=3 at=2", "change n=3"}, 3},
        {"Delete", [&](TDBTvLocalAreaItems& l) { l.Delete(0); }, {"delete n=2 at=0", "change n=1"}, 1},
        {"Remove found", [&](TDBTvLocalAreaItems& l) { l.Remove(&b); }, {"delete n=2 at=1", "change n=1"}, 1},
        {"Remove not found", [&](TDBTvLocalAreaItems& l) {
             TDBTvLocalAreaItem c;
             c.AreaStr = "c";
             l.Remove(&c);
         }, {}, 2},
        {"Clear", [&](TDBTvLocalAreaItems& l) { l.Clear(); }, {"clear n=2", "change n=0"}, 0},
        {"DeleteAll", [&](TDBTvLocalAreaItems& l) { l.DeleteAll(); }, {"clear n=2", "change n=0"}, 0},
        {"Delete bad index", [&](TDBTvLocalAreaItems& l) { EXPECT_THROW(l.Delete(2), EListError); }, {}, 2},
        {"Items bad index", [&](TDBTvLocalAreaItems& l) { EXPECT_THROW(l.Items(-1), EListError); }, {}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDBTvLocalAreaItems list;
        list.Add(&a);
        list.Add(&b);
        // Attached after the two adds, so that the log holds the notices of the operation alone.
        NoticeLog log(&list);
        c.op(list);
        EXPECT_EQ(log.lines, c.notices);
        EXPECT_EQ(list.Count(), c.countAfter);
    }
}

// The handlers read the list while its destructor runs: one record is still counted at "clear" and
// none at "change". The list is on the heap so that it can die before its receiver.
TEST(DBList, DestructionSendsClearAndChange)
{
    auto* list = new TDBTvLocalAreaItems;
    TDBTvLocalAreaItem a;
    list->Add(&a);
    std::vector<std::string> seen;
    TDBListEventRec rec(list);
    rec.OnClear = [&](TObject*, TObject*) { seen.push_back("clear " + std::to_string(list->Count())); };
    rec.OnChange = [&](TObject*, TObject*) { seen.push_back("change " + std::to_string(list->Count())); };
    delete list;
    EXPECT_EQ(seen, (std::vector<std::string>{"clear 1", "change 0"}));
}  // rec outlives the list and is destroyed cleanly

// A list without SyncDB accepts records with equal keys, and key lookups then answer with the
// first of them.
TEST(DBList, PlainListKeepsCopiesAndFindsByKey)
{
    TDBTvBroadcastItems stored;
    TDBTvBroadcastItems retrieved;  // another list, same class
    TDBTvBroadcastItem c;
    makeChannel(c, "A", 1);
    TDBTvBroadcastItem* first = stored.Add(&c);
    TDBTvBroadcastItem* second = stored.Add(&c);  // no SyncDB: nothing refused
    ASSERT_NE(first, &c);
    EXPECT_NE(first, second);
    EXPECT_EQ(stored.Count(), 2);
    EXPECT_EQ(stored.IndexOfKey(&c), 0);
    EXPECT_EQ(stored.IndexOfDuplicate(&c), 0);

    // This record belongs to the other list. Remove goes by key, not by address, so it can still
    // serve to find the match in the first list.
    TDBTvBroadcastItem* probe = retrieved.Add(&c);
    probe->AreaStr = "elsewhere";
    stored.Remove(probe);
    EXPECT_EQ(stored.Count(), 1);
    // The first of the two equal records went, so the second moved down to index 0.
    EXPECT_EQ(stored.Items(0), second);
    EXPECT_EQ(retrieved.Count(), 1);
}

TEST(DBList, IndexOfAreaStrIsExactAndFirst)
{
    TDBTvLocalAreaItems areas;
    const char* codes[] = {"13", "", "tokyo", "13"};
    // The code is set after the record has joined the list, so the search has to see values
    // changed later.
    for (const char* code : codes)
        areas.AddNew()->AreaStr = code;
    struct Case {
        const char* code;
        int index;
    };
    // "13" stands at 0 and 3 and gives 0. An empty code is a value like others, found at 1, while
    // other case or a mere prefix such as "1" finds nothing.
    for (const Case& c : {Case{"13", 0}, Case{"", 1}, Case{"TOKYO", -1}, Case{"tokyo", 2}, Case{"1", -1}})
        EXPECT_EQ(areas.IndexOfAreaStr(c.code), c.index) << c.code;
    TDBTvBroadcastItems channels;
    // Without records even the empty code gives -1.
    EXPECT_EQ(channels.IndexOfAreaStr(""), -1);
}

// Modes 0 to 4 have names; a value on either side, here -1 and 5, gets the name for unknown
// instead of an error.
TEST(DBTvBroadcastItem, ModeName)
{
    TDBTvBroadcastItem c;
    const std::pair<int, const char*> cases[] = {{0, "地上波"}, {1, "BSデジタル"}, {2, "CS"}, {3, "E2byスカパー"}, {4, "CATV"}, {-1, "不明"}, {5, "不明"}};
    for (const auto& [mode, name] : cases) {
        c.ModeInt = mode;
        EXPECT_EQ(utf8(c.ModeName()), name) << mode;
    }
}

TEST(DBList, ConnectionString)
{
    TDBTvBroadcastItems channels;
    channels.Provider = "Microsoft.Jet.OLEDB.4.0";
    channels.DataSource = "/data/Pemvik/Pemvik.mdb";
    // Both parts are put in as they were given, each closed by a semicolon.
    EXPECT_EQ(channels.ConnectionString(), "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/data/Pemvik/Pemvik.mdb;");
    EXPECT_EQ(channels.Statements().TableName(), "TVChannel");
}

}  // namespace
