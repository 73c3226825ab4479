// The data module on real database files: first and second start, older
// files, and files that cannot be used.
#include "DbTestSupport.h"

#include "db/DMUnit.h"
#include "db/FolderLib.h"
#include "platform/core/Exceptions.h"

#include <sys/stat.h>

#include <fstream>
#include <random>

using namespace dbtest;
namespace fs = std::filesystem;

namespace {

// Compared as whole vectors with what RawDb reads back, so names, type text and order all count: a
// new, renamed or moved field in the table must be changed here too.
const std::vector<std::string> ChannelColumns = {
    "ChannelNo INTEGER",     "ChannelEx INTEGER",  "Name VARCHAR(64)",      "Enabled BOOLEAN",
    "PageNo INTEGER",        "ModeInt INTEGER",    "AreaStr VARCHAR(8)",    "ExtensionIndex INTEGER",
    "Extended BOOLEAN",      "ExtendTime INTEGER", "UseTvGuide BOOLEAN",    "UseCsAnalog BOOLEAN",
    "UseCsDigital BOOLEAN",  "UseBsDigital BOOLEAN", "BsAnalog BOOLEAN",    "IndexNo INTEGER",
    "GenreName VARCHAR(32)",
};
const std::vector<std::string> AreaColumns = {"AreaStr VARCHAR(8)", "Name VARCHAR(64)"};

// Creates DM for the test and frees it again, as the main window does.
struct ScopedDM {
    ScopedDM() { DM = new TDM; }
    // Deleting alone would leave DM pointing at freed memory. It goes back to null so that the
    // next test starts without a module, which the last test checks.
    ~ScopedDM()
    {
        delete DM;
        DM = nullptr;
    }
    // A copy would delete the same module a second time.
    ScopedDM(const ScopedDM&) = delete;
    ScopedDM& operator=(const ScopedDM&) = delete;
};

TEST(FolderLib, DataFolderFollowsXdgAndEndsInSlash)
{
    testsupport::TempDir dir;
    {
        testsupport::EnvValue xdg("XDG_DATA_HOME", (dir.path() / "a" / "b").string());
        EXPECT_EQ(GetDataFolder(), (dir.path() / "a" / "b").string() + "/Pemvik/");
        EXPECT_TRUE(fs::is_directory(dir.path() / "a" / "b"));  // made with its parents
    }
    {
        // With XDG_DATA_HOME absent the folder is built from HOME instead. Both settings last only
        // for this block.
        testsupport::EnvValue xdg("XDG_DATA_HOME", std::nullopt);
        testsupport::EnvValue home("HOME", dir.str());
        EXPECT_EQ(GetDataFolder(), dir.str() + "/.local/share/Pemvik/");
    }
    EXPECT_TRUE(MakeFolder(dir.str() + "/new/"));
    // A folder that exists already counts as success.
    EXPECT_TRUE(MakeFolder(dir.str() + "/new/"));
    // Just the last level is made: "missing" does not exist, so "parent" below it fails, whereas
    // GetDataFolder makes the whole chain.
    EXPECT_FALSE(MakeFolder(dir.str() + "/missing/parent/"));
}

// The inner block is the first start. Its end frees DM, so what the second module shows can come
// only from the file.
TEST(DM, FirstStartCreatesEverythingAndSecondStartLoadsIt)
{
    DataHome home;
    {
        ScopedDM dm;
        ASSERT_TRUE(fs::exists(home.file()));
        EXPECT_EQ(DM->TvBroadcastItems()->Count(), 0);
        EXPECT_EQ(DM->TvLocalAreaItems()->Count(), 0);
        EXPECT_TRUE(DM->TvBroadcastItems()->SyncDB);
        EXPECT_TRUE(DM->TvLocalAreaItems()->SyncDB);
        {
            // A connection of its own reads the schema from the file, and it ends with this block
            // before the lists start to write.
            RawDb raw(home.file());
            EXPECT_EQ(raw.columns("TVChannel"), ChannelColumns);
            EXPECT_EQ(raw.columns("TVLocalArea"), AreaColumns);
        }
        // Number, mode, name and region all derive from i, so a value that lands in the wrong row
        // or column shows up after the reload.
        for (int i = 0; i < 3; ++i) {
            TDBTvLocalAreaItem area;
            area.AreaStr = IntToStr(i);
            area.Name = "Area " + IntToStr(i);
            ASSERT_NE(DM->TvLocalAreaItems()->Add(&area), nullptr);
            TDBTvBroadcastItem channel;
            makeChannel(channel, "Ch " + IntToStr(i), i, -1);
            channel.AreaStr = IntToStr(i);
            channel.UseTvGuide = true;
            channel.ModeInt = i;
            ASSERT_NE(DM->TvBroadcastItems()->Add(&channel), nullptr);
        }
        // The channel holds only the region's code. Channel 1 has AreaStr "1", which matches the
        // region stored with "1" and so gives "Area 1".
        EXPECT_EQ(DM->TvBroadcastItems()->Items(1)->AreaName(*DM->TvLocalAreaItems()), "Area 1");
    }
    ScopedDM again;
    const TDBTvBroadcastItems* channels = DM->TvBroadcastItems();
    ASSERT_EQ(channels->Count(), 3);
    ASSERT_EQ(DM->TvLocalAreaItems()->Count(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(channels->Items(i)->Name, "Ch " + IntToStr(i));
        EXPECT_EQ(channels->Items(i)->ChannelNo, i);
        EXPECT_EQ(channels->Items(i)->ChannelEx, -1);
        EXPECT_EQ(channels->Items(i)->ModeInt, i);
        EXPECT_TRUE(channels->Items(i)->UseTvGuide);
        EXPECT_FALSE(channels->Items(i)->Enabled);
        EXPECT_EQ(channels->Items(i)->AreaName(*DM->TvLocalAreaItems()), "Area " + IntToStr(i));
        EXPECT_EQ(DM->TvLocalAreaItems()->Items(i)->Name, "Area " + IntToStr(i));
    }
    // A code that matches no region gives an empty name, not an error.
    TDBTvBroadcastItem orphan;
    orphan.AreaStr = "none";
    EXPECT_EQ(orphan.AreaName(*DM->TvLocalAreaItems()), "");

    // Loaded records find their keys like added ones.
    TDBTvBroadcastItem probe;
    // The probe carries just name, number and extension; region and mode differ from the stored
    // "Ch 1". Remove still finds it, because those other fields take no part in the match.
    makeChannel(probe, "Ch 1", 1, -1);
    DM->TvBroadcastItems()->Remove(&probe);
    EXPECT_EQ(channels->Count(), 2);
    RawDb raw(home.file());
    EXPECT_EQ(raw.count("TVChannel"), 2);
    // Region "2" was loaded from the file, so this Add is refused as a duplicate although the name
    // is empty here.
    TDBTvLocalAreaItem area;
    area.AreaStr = "2";
    EXPECT_EQ(DM->TvLocalAreaItems()->Add(&area), nullptr);
}

TEST(DM, OlderFileGainsExactlyTheMissingColumns)
{
    DataHome home;
    fs::create_directories(home.folder());
    {
        RawDb raw(home.file());
        // Other letter case counts as present; an unknown column stays as it is.
        raw.exec("CREATE TABLE TVChannel (channelno INTEGER, NAME VARCHAR(64), Extra TEXT)");
        raw.exec("INSERT INTO TVChannel VALUES (7, 'Old', 'x')");
        raw.exec("CREATE TABLE TVLocalArea (AreaStr VARCHAR(8))");
        raw.exec("INSERT INTO TVLocalArea VALUES ('13')");
    }
    ScopedDM dm;
    RawDb raw(home.file());
    // Columns already there keep their place and spelling. The missing ones follow in
    // ChannelColumns order: 17 less the two present makes 15 added, 18 in all with Extra.
    std::vector<std::string> expected = {"channelno INTEGER", "NAME VARCHAR(64)", "Extra TEXT"};
    for (const std::string& c : ChannelColumns)
        if (c.rfind("ChannelNo", 0) != 0 && c.rfind("Name ", 0) != 0)
            expected.push_back(c);
    EXPECT_EQ(raw.columns("TVChannel"), expected);
    EXPECT_EQ(raw.columns("TVLocalArea"), AreaColumns);

    ASSERT_EQ(DM->TvBroadcastItems()->Count(), 1);
    const TDBTvBroadcastItem* old = DM->TvBroadcastItems()->Items(0);
    EXPECT_EQ(old->ChannelNo, 7);
    EXPECT_EQ(old->Name, "Old");
    // The old row has no values for the added columns, so the record reads 0, an empty text and
    // false.
    EXPECT_EQ(old->ChannelEx, 0);
    EXPECT_EQ(old->GenreName, "");
    EXPECT_FALSE(old->UseTvGuide);
    ASSERT_EQ(DM->TvLocalAreaItems()->Count(), 1);
    EXPECT_EQ(DM->TvLocalAreaItems()->Items(0)->AreaStr, "13");
    EXPECT_EQ(DM->TvLocalAreaItems()->Items(0)->Name, "");
}

// Whatever makes the database unusable, the program runs on with empty lists,
// the file stays as it was, and a later Add reports the error and changes nothing.
TEST(DM, UnusableDatabaseLeavesListsEmptyAndFileUntouched)
{
    struct Case {
        const char* name;
        // Prepares the data home; returns the file to watch (may not exist).
        std::function<fs::path(DataHome&)> setUp;
    };
    // Declared outside the loop because the lock must outlast setUp and hold while the module
    // starts and Add is tried.
    std::unique_ptr<RawDb> locker;
    const Case cases[] = {
        {"folder cannot be made",
         [](DataHome& h) {
             // The data home is a plain file, so nothing can be created below it.
             testsupport::writeFile(h.dir.path() / "share", "not a folder");
             return h.file();
         }},
        {"random bytes",
         [](DataHome& h) {
             fs::create_directories(h.folder());
             // The fixed seed gives the same bytes on each run, so a failure can be repeated.
             std::mt19937 random(42);
             std::string bytes(8192, '\0');
             for (char& b : bytes)
                 b = static_cast<char>(random());
             testsupport::writeFile(h.file(), bytes);
             return h.file();
         }},
        {"locked by another process",
         [&locker](DataHome& h) {
             fs::create_directories(h.folder());
             locker = std::make_unique<RawDb>(h.file());
             // Both statements are committed before the lock is taken, so this row survives the
             // ROLLBACK below and the final count is 1.
             locker->exec("CREATE TABLE TVChannel (ChannelNo INTEGER); INSERT INTO TVChannel VALUES (1)");
             // An exclusive transaction keeps other connections from reading as well as writing,
             // so the start cannot load the lists either.
             locker->exec("BEGIN EXCLUSIVE");
             return h.file();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataHome home;
        const fs::path file = c.setUp(home);
        const std::string before = testsupport::readFile(file);
        {
            // The module is gone before the file is compared, so anything written while it shuts
            // down would be noticed too.
            ScopedDM dm;
            EXPECT_EQ(DM->TvBroadcastItems()->Count(), 0);
            EXPECT_EQ(DM->TvLocalAreaItems()->Count(), 0);
            NoticeLog log(DM->TvBroadcastItems());
            TDBTvBroadcastItem channel;
            makeChannel(channel, "New", 1);
            try {
                // Add must throw. Returning null would not do, since that is the answer for a
                // duplicate.
                DM->TvBroadcastItems()->Add(&channel);
                ADD_FAILURE() << "Add did not fail";
            } catch (const EDatabaseError& e) {
                EXPECT_NE(std::string(e.what()).find("Pemvik.mdb"), std::string::npos) << e.what();
            }
            EXPECT_EQ(DM->TvBroadcastItems()->Count(), 0);
            EXPECT_TRUE(log.lines.empty());
        }
        EXPECT_EQ(testsupport::readFile(file), before);
        // Set only by the locked case. The reset closes the connection while the data home still
        // exists, as home ends with this round of the loop.
        if (locker) {
            locker->exec("ROLLBACK");
            EXPECT_EQ(locker->count("TVChannel"), 1);
            locker.reset();
        }
    }
}

TEST(DM, TableThatCannotBeReadStopsTheStartWithAClearError)
{
    DataHome home;
    fs::create_directories(home.folder());
    {
        RawDb raw(home.file());
        raw.exec("CREATE TABLE TVChannel (ChannelNo INTEGER, ChannelEx INTEGER, Name VARCHAR(64))");
        // SQLite keeps a text it cannot convert even in an INTEGER column, so the insert succeeds
        // and the trouble appears only on loading.
        raw.exec("INSERT INTO TVChannel VALUES ('twelve', 0, 'Bad')");
    }
    try {
        // A local module instead of ScopedDM: the constructor itself throws, and DM is never
        // assigned. An unusable file, by contrast, lets the module start with empty lists.
        TDM dm;
        FAIL() << "no error";
    } catch (const EDatabaseError& e) {
        const std::string message = e.what();
        // The message has to lead the user to the spot: which list, which column and which value.
        EXPECT_NE(message.find("channel list"), std::string::npos) << message;
        EXPECT_NE(message.find("ChannelNo"), std::string::npos) << message;
        EXPECT_NE(message.find("twelve"), std::string::npos) << message;
    }
    // Only the missing columns were added; the row is still there.
    RawDb raw(home.file());
    EXPECT_EQ(raw.count("TVChannel"), 1);
    EXPECT_EQ(DM, nullptr);
}

}  // namespace
