// Following changes that another connection commits to the stored lists'
// file: the watch tells of them, and a reload brings the rows with one notice.

#include "db/DBTvBroadcast.h"
#include "db/StoreWatch.h"
#include "db/tests/DbTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace dbtest;

namespace {

// A list bound to the file, as the window holds it, and another one as a
// second program would change it.
struct TwoLists {
    DataHome home;
    TDBTvBroadcastItems window, other;
    TwoLists()
    {
        std::filesystem::create_directories(home.folder());
        for (TDBTvBroadcastItems* list : {&window, &other}) {
            list->SyncDB = true;
            EXPECT_TRUE(list->PrepareDB());
            EXPECT_TRUE(list->Load());
        }
    }
    void addOther(const std::string& Name, int No)
    {
        TDBTvBroadcastItem c;
        makeChannel(c, cp932(Name), No);
        ASSERT_NE(other.Add(&c), nullptr);
    }
    std::vector<std::string> names(const TDBTvBroadcastItems& List) const
    {
        std::vector<std::string> out;
        for (int i = 0; i < List.Count(); ++i)
            out.push_back(utf8(List.Items(i)->Name));
        return out;
    }
};

// Every notice, with Arg told apart: the list itself (a bulk change) or not.
std::vector<std::string> noticesOf(TDBList& List, const std::function<void()>& Action)
{
    std::vector<std::string> lines;
    TDBListEventRec rec(&List);
    rec.OnAdd = [&](TObject*, TObject*) { lines.push_back("add"); };
    rec.OnDelete = [&](TObject*, TObject*) { lines.push_back("delete"); };
    rec.OnClear = [&](TObject*, TObject*) { lines.push_back("clear"); };
    rec.OnChange = [&](TObject*, TObject* arg) {
        lines.push_back(TDBList::IsBulkChange(&List, arg) ? "bulk change n=" + std::to_string(List.Count())
                                                          : std::string("change"));
    };
    Action();
    return lines;
}

TEST(StoreWatch, TellsOfCommitsOfOtherConnectionsOnly)
{
    TwoLists lists;
    TStoreWatch watch(lists.home.file().string());
    EXPECT_FALSE(watch.Changed()) << "the first check takes the version";
    EXPECT_FALSE(watch.Changed());
    lists.addOther("局1", 1);
    EXPECT_TRUE(watch.Changed());
    EXPECT_FALSE(watch.Changed()) << "each commit is told once";
    RawDb(lists.home.file()).exec("DELETE FROM TVChannel;");
    EXPECT_TRUE(watch.Changed());
}

// A file another program holds is not waited for: the check answers at once
// and tells of the change once the file is free again.
TEST(StoreWatch, AHeldFileIsCheckedAgainLater)
{
    TwoLists lists;
    TStoreWatch watch(lists.home.file().string());
    EXPECT_FALSE(watch.Changed());
    RawDb raw(lists.home.file());
    raw.exec("BEGIN EXCLUSIVE;");
    raw.exec("DELETE FROM TVChannel;");
    EXPECT_FALSE(watch.Changed());
    raw.exec("COMMIT;");
    EXPECT_TRUE(watch.Changed());
    EXPECT_FALSE(watch.Changed());
}

TEST(StoreWatch, AReloadBringsOtherProgramsRowsWithOneNotice)
{
    TwoLists lists;
    lists.addOther("局1", 1);
    lists.addOther("局2", 2);
    EXPECT_EQ(noticesOf(lists.window, [&] { EXPECT_TRUE(lists.window.Reload()); }),
              std::vector<std::string>{"bulk change n=2"});
    EXPECT_EQ(lists.names(lists.window), (std::vector<std::string>{"局1", "局2"}));

    // Rows equal to the records held: nothing to tell.
    EXPECT_TRUE(noticesOf(lists.window, [&] { EXPECT_TRUE(lists.window.Reload()); }).empty());

    // A row gone, and a value changed behind the list's back.
    RawDb raw(lists.home.file());
    raw.exec("DELETE FROM TVChannel WHERE ChannelNo = 1;");
    raw.exec("UPDATE TVChannel SET PageNo = 7 WHERE ChannelNo = 2;");
    EXPECT_EQ(noticesOf(lists.window, [&] { EXPECT_TRUE(lists.window.Reload()); }),
              std::vector<std::string>{"bulk change n=1"});
    ASSERT_EQ(lists.window.Count(), 1);
    EXPECT_EQ(lists.window.Items(0)->PageNo, 7);

    // The reloaded list stores as before: no second copy of a row.
    TDBTvBroadcastItem c;
    makeChannel(c, cp932("局2"), 2);
    EXPECT_EQ(lists.window.Add(&c), nullptr);
    EXPECT_EQ(raw.count("TVChannel"), 1);
}

}  // namespace
