// The kept copies of the downloaded lists, in a real SQLite file.

#include "db/DBTvBroadcast.h"
#include "db/DBTvLocalArea.h"
#include "platform/core/DateTime.h"
#include "retrieval/KeptLists.h"
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <string>

namespace {

using testsupport::EnvValue;
using testsupport::TempDir;

// Names that must come back byte for byte: quotes, SQL, half-width kana,
// bytes that are no code page 932 text, an empty name.
const std::string kNames[] = {
    "NHK\x91\x8d\x8d\x87",
    "x\" OR \"1\"=\"1",
    "'; DROP TABLE kept_station; --",
    "\xb4\xc7\xca\xdd",
    std::string("\xff\xfe\x00\x81", 4),
    "",
};

// Sets each field that expectSameStations compares, so a column lost or swapped on the way shows.
// The names repeat every six stations with the index appended: i = 7 takes the second pattern and
// ends in 7, and i = 5 takes the empty one and is just "5". Only the areas test below keeps a name
// that is really empty.
void fillStations(TDBTvBroadcastItems& list, int count, int kind)
{
    for (int i = 0; i < count; ++i) {
        auto* s = static_cast<TDBTvBroadcastItem*>(list.AddNew());
        s->Name = kNames[static_cast<std::size_t>(i) % std::size(kNames)] + std::to_string(i);
        s->ChannelNo = 100 + i;
        s->ChannelEx = -1;
        // Ten stations to a page: of 25, numbers 0 to 9 land on page 0 and 20 to 24 on page 2.
        s->PageNo = i / 10;
        s->ModeInt = kind;
        s->AreaStr = "008";
        s->IndexNo = i;
        s->GenreName = "\x42\x53\x83\x66\x83\x57\x83\x5E\x83\x8B";
        // The two flags run on different periods, so the first four stations already show all four
        // combinations (0/1, 1/0, 0/0, 1/1) and a mix-up of the two columns cannot pass.
        s->Enabled = i % 2;
        s->BsAnalog = i % 3 == 0;
        s->ExtendTime = 7;
    }
}

// Compares field by field and prints the index of the station that differs.
void expectSameStations(const TDBTvBroadcastItems& a, const TDBTvBroadcastItems& b)
{
    // A wrong count returns from this helper, so the loop never reads past the shorter list. The
    // calling test goes on, but is marked as failed.
    ASSERT_EQ(a.Count(), b.Count());
    for (int i = 0; i < a.Count(); ++i) {
        const TDBTvBroadcastItem* x = a.Items(i);
        const TDBTvBroadcastItem* y = b.Items(i);
        EXPECT_EQ(x->Name, y->Name) << i;
        EXPECT_EQ(x->ChannelNo, y->ChannelNo) << i;
        EXPECT_EQ(x->ChannelEx, y->ChannelEx) << i;
        EXPECT_EQ(x->PageNo, y->PageNo) << i;
        EXPECT_EQ(x->ModeInt, y->ModeInt) << i;
        EXPECT_EQ(x->AreaStr, y->AreaStr) << i;
        EXPECT_EQ(x->IndexNo, y->IndexNo) << i;
        EXPECT_EQ(x->GenreName, y->GenreName) << i;
        EXPECT_EQ(x->Enabled, y->Enabled) << i;
        EXPECT_EQ(x->BsAnalog, y->BsAnalog) << i;
        EXPECT_EQ(x->ExtendTime, y->ExtendTime) << i;
    }
}

TEST(KeptLists, CacheFolderFollowsXdgCacheHome)
{
    {
        // The block ends this setting before the fallback to HOME is tried.
        EnvValue xdg("XDG_CACHE_HOME", "/tmp/somewhere");
        EXPECT_EQ(GetCacheFolder(), "/tmp/somewhere/Pemvik/");
    }
    EnvValue home("HOME", "/home/user");
    // The XDG rules count an empty or relative value as not set, so the folder comes from HOME,
    // with ".cache" below it. Both ways the result ends in a slash.
    for (const char* ignored : {"", "relative/path"}) {
        EnvValue xdg("XDG_CACHE_HOME", std::string(ignored));
        EXPECT_EQ(GetCacheFolder(), "/home/user/.cache/Pemvik/") << ignored;
    }
}

TEST(KeptLists, StationListsComeBackAsKept)
{
    TempDir dir;
    // The folder "sub" does not exist yet; the first write has to make it.
    const std::string file = (dir.path() / "sub" / "KeptLists.sqlite").string();
    TDBTvBroadcastItems bs, cs;
    fillStations(bs, 25, 1);
    fillStations(cs, 3, 2);
    // The time of day is no exact binary fraction of a day, and the checks below compare with ==,
    // so the time must be stored without rounding.
    const TDateTime when = EncodeDateTime(2026, 12, 14, 21, 3, 0);
    {
        // The block destroys this object before the next one opens the file, so what is read later
        // comes from the file and not from memory.
        TKeptLists kept(file);
        ASSERT_TRUE(kept.KeepStations(TKeptLists::StationsKey(TBroadcastKind::Bs), bs, when));
        ASSERT_TRUE(kept.KeepStations(TKeptLists::StationsKey(TBroadcastKind::Cs), cs, when + 1));
    }
    // Another run reads them back.
    TKeptLists kept(file);
    TDBTvBroadcastItems back;
    TDateTime at = 0;
    ASSERT_TRUE(kept.ReadStations(TKeptLists::StationsKey(TBroadcastKind::Bs), back, at));
    EXPECT_EQ(at, when);
    expectSameStations(bs, back);
    // The list still holds the 25 BS stations here. It must come out with the 3 CS ones alone, so
    // reading replaces what the list held.
    ASSERT_TRUE(kept.ReadStations(TKeptLists::StationsKey(TBroadcastKind::Cs), back, at));
    EXPECT_EQ(at, when + 1);
    expectSameStations(cs, back);
    // A key with nothing kept answers false and still empties the list, which held the CS stations
    // until now.
    EXPECT_FALSE(kept.ReadStations(TKeptLists::StationsKey(TBroadcastKind::E2), back, at)) << "nothing kept for E2";
    EXPECT_EQ(back.Count(), 0);
}

TEST(KeptLists, ANewCopyReplacesTheOldAsAWhole)
{
    TempDir dir;
    TKeptLists kept((dir.path() / "k.sqlite").string());
    const std::string key = TKeptLists::StationsKey(TBroadcastKind::Terrestrial, "008");
    TDBTvBroadcastItems first, second, back;
    // The second list is shorter on purpose: if rows were only overwritten by position, stations 4
    // to 11 of the first copy would be left and the count would be 12.
    fillStations(first, 12, 0);
    fillStations(second, 4, 0);
    ASSERT_TRUE(kept.KeepStations(key, first, 1.0));
    ASSERT_TRUE(kept.KeepStations(key, second, 2.0));
    TDateTime at = 0;
    ASSERT_TRUE(kept.ReadStations(key, back, at));
    EXPECT_EQ(at, 2.0);
    expectSameStations(second, back);
    // Regions of another area are kept apart.
    EXPECT_FALSE(kept.ReadStations(TKeptLists::StationsKey(TBroadcastKind::Terrestrial, "009"), back, at));
}

TEST(KeptLists, AreasComeBackInOrder)
{
    TempDir dir;
    TKeptLists kept((dir.path() / "k.sqlite").string());
    TDBTvLocalAreaItems areas, back;
    // The codes are numbers without padding, so an order by text would put "10" before "2" and
    // fail. The names repeat every six, the empty one included, so equal names must not be merged.
    for (int i = 0; i < 46; ++i) {
        auto* a = static_cast<TDBTvLocalAreaItem*>(areas.AddNew());
        a->Name = kNames[static_cast<std::size_t>(i) % std::size(kNames)];
        a->AreaStr = std::to_string(i);
    }
    TDateTime at = 0;
    // Before anything is kept, reading answers false, which is distinct from an empty list that
    // was kept.
    EXPECT_FALSE(kept.ReadAreas(back, at));
    ASSERT_TRUE(kept.KeepAreas(areas, 3.5));
    ASSERT_TRUE(kept.ReadAreas(back, at));
    EXPECT_EQ(at, 3.5);
    // Stops the test on a wrong count, so the loop below never indexes past the end.
    ASSERT_EQ(back.Count(), 46);
    for (int i = 0; i < 46; ++i) {
        EXPECT_EQ(back.Items(i)->Name, areas.Items(i)->Name);
        EXPECT_EQ(back.Items(i)->AreaStr, areas.Items(i)->AreaStr);
    }
}

// A file that is not ours, or a folder that cannot be made: the calls answer
// false, nothing is thrown and the file keeps every byte.
TEST(KeptLists, AnUnusableCacheIsLeftAlone)
{
    TempDir dir;
    // An SQLite file starts with the text "SQLite format 3". These bytes start with 0 and 138, so
    // SQLite cannot take the file for a database.
    const auto random = dir.path() / "random.sqlite";
    std::string bytes;
    for (int i = 0; i < 5000; ++i)
        bytes += static_cast<char>((i * 7919) % 251);
    testsupport::writeFile(random, bytes);
    // A plain file stands where a folder is needed, so "sub" below it cannot be made.
    const auto blocker = dir.path() / "file";
    testsupport::writeFile(blocker, "x");

    for (const std::string& path : {random.string(), (blocker / "sub" / "k.sqlite").string()}) {
        SCOPED_TRACE(path);
        TKeptLists kept(path);
        TDBTvBroadcastItems stations, back;
        fillStations(stations, 3, 1);
        TDBTvLocalAreaItems areas;
        TDateTime at = 0;
        EXPECT_FALSE(kept.KeepStations(TKeptLists::StationsKey(TBroadcastKind::Bs), stations, 1.0));
        EXPECT_FALSE(kept.KeepAreas(areas, 1.0));
        EXPECT_FALSE(kept.ReadStations(TKeptLists::StationsKey(TBroadcastKind::Bs), back, at));
        EXPECT_FALSE(kept.ReadAreas(areas, at));
        // Asked last, so it tells the state the four calls have left behind.
        EXPECT_FALSE(kept.Usable());
    }
    // Read after the loop, when both objects are gone, so a write made while closing would show
    // too.
    EXPECT_EQ(testsupport::readFile(random), bytes);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "random.sqlite-journal"));
}

// Makes an SQLite file of somebody else's: a table with a row, and the given
// user_version and application_id.
void makeForeignDatabase(const std::filesystem::path& Path, int UserVersion, int ApplicationId)
{
    sqlite3* db = nullptr;
    // sqlite3_open makes the file when there is none. A failed assertion leaves this helper only,
    // not the test that called it.
    ASSERT_EQ(sqlite3_open(Path.c_str(), &db), SQLITE_OK);
    const std::string sql = "CREATE TABLE TVChannel(Name TEXT); INSERT INTO TVChannel VALUES ('x');"
                            "PRAGMA user_version = " + std::to_string(UserVersion) +
                            "; PRAGMA application_id = " + std::to_string(ApplicationId) + ";";
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    // Closed before the caller reads the bytes it will compare with later; an open connection
    // could still hold a lock or a journal.
    sqlite3_close(db);
}

// A link, even to an SQLite file, and an SQLite file that is not the
// program's kept lists are never written: the file stays byte for byte, and
// no journal or log appears beside it.
TEST(KeptLists, ALinkOrAnotherProgramsDatabaseIsLeftAlone)
{
    struct Case {
        const char* name;
        int userVersion, applicationId;
        bool linked;
    };
    // In the second case both numbers look like the program's own, so the link alone must be the
    // ground for refusal. The fourth has id 0, as the earlier copies accepted in the next test
    // have, so the id alone cannot decide either.
    const Case cases[] = {
        {"link to the stored lists' database", 0, 0, true},
        {"link to a file that looks like kept lists", 1, 0x50564B4C, true},
        {"another program's database", 0, 0, false},
        {"another program's database at layout 1", 1, 0, false},
        {"another program's id", 1, 12345, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto target = dir.path() / "Pemvik.mdb";
        makeForeignDatabase(target, c.userVersion, c.applicationId);
        const std::string before = testsupport::readFile(target);
        auto path = target;
        if (c.linked) {
            path = dir.path() / "KeptLists.sqlite";
            std::filesystem::create_symlink(target, path);
        }
        {
            // Destroyed at the end of the block, so the checks below also cover what closing does
            // to the file and its neighbours.
            TKeptLists kept(path.string());
            TDBTvBroadcastItems stations, back;
            fillStations(stations, 3, 1);
            TDateTime at = 0;
            EXPECT_FALSE(kept.KeepStations(TKeptLists::StationsKey(TBroadcastKind::Bs), stations, 1.0));
            EXPECT_FALSE(kept.ReadStations(TKeptLists::StationsKey(TBroadcastKind::Bs), back, at));
            EXPECT_FALSE(kept.Usable());
        }
        EXPECT_EQ(testsupport::readFile(target), before);
        for (const char* suffix : {"-wal", "-shm", "-journal"})
            EXPECT_FALSE(std::filesystem::exists(target.string() + suffix)) << suffix;
        // A link must still be a link, not replaced by a fresh file of the same name; for the
        // cases without a link both sides are false.
        EXPECT_TRUE(std::filesystem::is_symlink(path) == c.linked);
    }
}

// A copy made before the files carried the program's mark is still its own.
TEST(KeptLists, AnEarlierCopyWithoutTheMarkIsStillUsed)
{
    TempDir dir;
    const auto path = dir.path() / "KeptLists.sqlite";
    TDBTvBroadcastItems stations, back;
    fillStations(stations, 4, 1);
    const std::string key = TKeptLists::StationsKey(TBroadcastKind::Bs);
    // The temporary object is destroyed within this statement, so the file is closed before SQLite
    // opens it directly below.
    ASSERT_TRUE(TKeptLists(path.string()).KeepStations(key, stations, 2.0));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // Zero is what SQLite reports for a file in which no id was ever set, so this turns the new
    // copy into one without the mark.
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA application_id = 0;", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    TKeptLists kept(path.string());
    TDateTime at = 0;
    ASSERT_TRUE(kept.ReadStations(key, back, at));
    expectSameStations(stations, back);
}

// The cache never waits for the disk, so a power cut can damage it: a file
// of the program's own that SQLite finds damaged gives nothing back once and
// is then made afresh, instead of staying unused for good.
TEST(KeptLists, ADamagedCacheOfOursIsMadeAfresh)
{
    TempDir dir;
    const auto path = dir.path() / "KeptLists.sqlite";
    const std::string key = TKeptLists::StationsKey(TBroadcastKind::Bs);
    TDBTvBroadcastItems old, fresh, back;
    // Thirty stations make the file longer than one page, so there is something to damage behind
    // the header.
    fillStations(old, 30, 1);
    fillStations(fresh, 4, 1);
    ASSERT_TRUE(TKeptLists(path.string()).KeepStations(key, old, 1.0));
    // Every page but the first (the file's header, with its mark) overwritten.
    std::string bytes = testsupport::readFile(path);
    // Without a second page the loop below would change nothing and the test would prove nothing.
    ASSERT_GT(bytes.size(), 4096u);
    for (std::size_t i = 4096; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 31 % 253);
    testsupport::writeFile(path, bytes);

    TKeptLists kept(path.string());
    TDateTime at = 0;
    // The first read meets the damage: it answers false and leaves the list empty.
    EXPECT_FALSE(kept.ReadStations(key, back, at));
    EXPECT_EQ(back.Count(), 0);
    // The same object must work again at once, without being made anew.
    ASSERT_TRUE(kept.KeepStations(key, fresh, 2.0));
    ASSERT_TRUE(kept.ReadStations(key, back, at));
    EXPECT_EQ(at, 2.0);
    expectSameStations(fresh, back);
    // A second object shows that the fresh copy is in the file and not just in the memory of the
    // first.
    TKeptLists again(path.string());
    ASSERT_TRUE(again.ReadStations(key, back, at));
    expectSameStations(fresh, back);
}

// A write that fails halfway leaves the old copy whole.
TEST(KeptLists, AFailedWriteKeepsTheOldCopy)
{
    TempDir dir;
    const std::string file = (dir.path() / "k.sqlite").string();
    const std::string key = TKeptLists::StationsKey(TBroadcastKind::Bs);
    TDBTvBroadcastItems old, fresh, back;
    fillStations(old, 5, 1);
    fillStations(fresh, 20, 1);
    {
        TKeptLists kept(file);
        ASSERT_TRUE(kept.KeepStations(key, old, 1.0));
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    // The trigger is stored in the file, so it also fires for the connection TKeptLists opens
    // later. Positions count from 0, so 9 is the tenth of the 20 new stations. RAISE(ABORT) undoes
    // the failing statement alone; the rows written before it go only if the whole write is rolled
    // back.
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TRIGGER fail_tenth BEFORE INSERT ON kept_station WHEN NEW.pos = 9"
                           " BEGIN SELECT RAISE(ABORT, 'injected'); END;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    {
        TKeptLists kept(file);
        EXPECT_FALSE(kept.KeepStations(key, fresh, 2.0));
    }
    TKeptLists kept(file);
    TDateTime at = 0;
    ASSERT_TRUE(kept.ReadStations(key, back, at));
    // The old time must stand together with the old rows; a new time over old stations would make
    // them look fresh.
    EXPECT_EQ(at, 1.0);
    expectSameStations(old, back);
}

}  // namespace
