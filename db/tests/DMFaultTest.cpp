// A start whose stored lists cannot be read: the data module says why, waits
// for a locked file one busy time-out in all, and refuses every change of the
// unread lists, so that nothing is stored against rows it never saw.
#include "DbTestSupport.h"

#include "db/DMUnit.h"
#include "platform/core/Exceptions.h"
#include "platform/database/Connection.h"

#include <functional>
#include <memory>
#include <random>

using namespace dbtest;
namespace fs = std::filesystem;

namespace {

struct UnreadCase {
    const char* name;
    // Prepares the data home; may hand back what keeps the fault up.
    std::function<std::shared_ptr<void>(DataHome&)> setUp;
    TDatabaseFault fault;
    TDatabaseTask task;
};

// Three stored channels and one region, as a program left them.
void storeSome(DataHome& h)
{
    fs::create_directories(h.folder());
    RawDb raw(h.file());
    raw.exec("CREATE TABLE TVChannel (ChannelNo INTEGER, ChannelEx INTEGER, Name VARCHAR(64))");
    raw.exec("INSERT INTO TVChannel VALUES (1, -1, 'A'), (2, -1, 'B'), (3, -1, 'C')");
    raw.exec("CREATE TABLE TVLocalArea (AreaStr VARCHAR(8), Name VARCHAR(64))");
    raw.exec("INSERT INTO TVLocalArea VALUES ('13', 'Tokyo')");
}

void PrintTo(const UnreadCase& c, std::ostream* os) { *os << c.name; }

const UnreadCase unreadCases[] = {
    {"folder cannot be made",
     [](DataHome& h) {
         testsupport::writeFile(h.dir.path() / "share", "not a folder");
         return std::shared_ptr<void>();
     },
     TDatabaseFault::CannotOpen, TDatabaseTask::Create},
    {"random bytes",
     [](DataHome& h) {
         fs::create_directories(h.folder());
         std::mt19937 random(3);
         std::string bytes(8192, '\0');
         for (char& b : bytes)
             b = static_cast<char>(random());
         testsupport::writeFile(h.file(), bytes);
         return std::shared_ptr<void>();
     },
     TDatabaseFault::NotADatabase, TDatabaseTask::Read},
    {"locked for the whole start",
     [](DataHome& h) {
         storeSome(h);
         auto locker = std::make_shared<RawDb>(h.file());
         locker->exec("BEGIN EXCLUSIVE");
         locker->exec("INSERT INTO TVChannel VALUES (9, -1, 'Held')");
         return std::shared_ptr<void>(locker);
     },
     TDatabaseFault::Locked, TDatabaseTask::Read},
};

class UnreadStart : public ::testing::TestWithParam<UnreadCase> {};

TEST_P(UnreadStart, SaysWhyAndRefusesEveryChangeOfTheUnreadLists)
{
    const UnreadCase& c = GetParam();
    DataHome home;
    std::shared_ptr<void> fault = c.setUp(home);
    const std::string before = testsupport::readFile(home.file());
    {
        // Joined by the data module, so that its waits can be counted.
        TDBSharedBusyWait wait(300);
        TDM dm;
        ASSERT_NE(dm.LoadError(), nullptr);
        EXPECT_EQ(dm.LoadError()->Fault(), c.fault) << dm.LoadError()->what();
        EXPECT_EQ(dm.LoadError()->Task(), c.task);
        EXPECT_EQ(dm.LoadError()->Path(), home.file().string());
        // Only the first step that met the lock waited; every later one gave up at once.
        if (c.fault == TDatabaseFault::Locked) {
            EXPECT_GE(wait.Busy(), 4) << "every step of the start met the lock";
            EXPECT_EQ(wait.GaveUp(), wait.Busy() - 1);
        }

        TDBTvBroadcastItems* channels = dm.TvBroadcastItems();
        TDBTvLocalAreaItems* areas = dm.TvLocalAreaItems();
        EXPECT_EQ(channels->Count(), 0);
        EXPECT_EQ(areas->Count(), 0);
        EXPECT_TRUE(channels->ChangesRefused());
        EXPECT_TRUE(areas->ChangesRefused());
        NoticeLog channelLog(channels);
        NoticeLog areaLog(areas);
        TDBTvBroadcastItem stored;
        makeChannel(stored, "A", 1);
        TDBTvLocalAreaItem region;
        region.AreaStr = "13";
        region.Name = "Tokyo";
        const std::pair<const char*, std::function<void()>> changes[] = {
            {"add a channel", [&] { channels->Add(&stored); }},
            {"remove a channel the list does not show", [&] { channels->Remove(&stored); }},
            {"delete all channels", [&] { channels->DeleteAll(); }},
            {"add a region", [&] { areas->Add(&region); }},
            {"delete all regions", [&] { areas->DeleteAll(); }},
        };
        for (const auto& [what, change] : changes) {
            SCOPED_TRACE(what);
            try {
                change();
                ADD_FAILURE() << "not refused";
            } catch (const EDatabaseError& e) {
                EXPECT_EQ(e.Task(), TDatabaseTask::Refuse);
                EXPECT_EQ(e.Fault(), c.fault);
                EXPECT_EQ(e.Path(), home.file().string());
                EXPECT_NE(std::string(e.what()).find("Pemvik.mdb"), std::string::npos) << e.what();
            }
        }
        EXPECT_EQ(channels->Count(), 0);
        EXPECT_EQ(areas->Count(), 0);
        EXPECT_TRUE(channelLog.lines.empty());
        EXPECT_TRUE(areaLog.lines.empty());
    }
    fault.reset();  // the other program ends its change unfinished
    EXPECT_TRUE(testsupport::readFile(home.file()) == before) << "the file changed";
    if (fs::exists(home.file())) {
        if (c.fault == TDatabaseFault::Locked) {
            RawDb raw(home.file());
            EXPECT_EQ(raw.count("TVChannel"), 3);
            EXPECT_EQ(raw.count("TVLocalArea"), 1);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Files, UnreadStart, ::testing::ValuesIn(unreadCases), [](const auto& info) {
    std::string name;
    for (const char* p = info.param.name; *p; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p)))
            name += *p;
    return name;
});

}  // namespace
