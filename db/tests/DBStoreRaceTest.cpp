// Two programs on one database file: a station stored by one is never stored
// a second time by the other, whose list did not see it yet.

#include "db/tests/DbTestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>

using namespace dbtest;

namespace {

void makeStation(TDBTvBroadcastItem& s)
{
    s.Name = "NHK BS1";
    s.ChannelNo = 101;
    s.ChannelEx = -1;
    s.ModeInt = 1;
}

std::unique_ptr<TDBTvBroadcastItems> loadedList()
{
    auto list = std::make_unique<TDBTvBroadcastItems>();
    list->SyncDB = true;
    EXPECT_TRUE(list->PrepareDB());
    EXPECT_TRUE(list->Load());
    return list;
}

// Rows of the station in the file; -1 when the file could not be read just now.
int storedCopies(sqlite3* Db)
{
    sqlite3_stmt* st = nullptr;
    int count = -1;
    if (sqlite3_prepare_v2(Db, "SELECT count(*) FROM TVChannel WHERE ChannelNo = 101 AND ChannelEx = -1", -1, &st,
                           nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        count = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    return count;
}

TEST(DBStoreRace, AListThatHasNotSeenAStoredRowDoesNotStoreItAgain)
{
    DataHome home;
    std::filesystem::create_directories(home.folder());
    auto first = loadedList();
    auto second = loadedList();  // read while the table was still empty
    TDBTvBroadcastItem s;
    makeStation(s);
    ASSERT_NE(first->Add(&s), nullptr);
    // The second list mirrors the one stored row instead of adding a copy.
    EXPECT_NE(second->Add(&s), nullptr);
    EXPECT_EQ(second->Count(), 1);
    RawDb raw(home.file());
    EXPECT_EQ(raw.rows("SELECT count(*) FROM TVChannel").at(0).at(0).bytes, "1");
    // So one untick there takes the station away for both.
    second->Remove(&s);
    EXPECT_EQ(raw.rows("SELECT count(*) FROM TVChannel").at(0).at(0).bytes, "0");
}

TEST(DBStoreRace, TwoProcessesTickingAndUntickingLeaveAtMostOneRow)
{
    DataHome home;
    std::filesystem::create_directories(home.folder());
    loadedList();  // the file and its table
    constexpr int rounds = 200;
    pid_t children[2] = {};
    for (pid_t& child : children) {
        child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int failures = 0;
            try {
                auto list = loadedList();
                TDBTvBroadcastItem s;
    makeStation(s);
                for (int i = 0; i < rounds; ++i) {
                    try {
                        list->Add(&s);
                        list->Remove(&s);
                    } catch (const std::exception& e) {
                        std::fprintf(stderr, "%s\n", e.what());
                        ++failures;
                    }
                }
            } catch (...) {
                failures = 255;
            }
            ::_exit(failures > 255 ? 255 : failures);
        }
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(home.file().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_busy_timeout(db, 50);
    int most = 0;
    int looks = 0;
    int running = 2;
    int statuses[2] = {-1, -1};
    while (running > 0) {
        // A look now and then, as a third program would; looking without a
        // pause would keep the writers from the file.
        ::usleep(2000);
        const int copies = storedCopies(db);
        if (copies >= 0) {
            ++looks;
            most = std::max(most, copies);
        }
        for (int k = 0; k < 2; ++k) {
            int status = 0;
            if (statuses[k] == -1 && ::waitpid(children[k], &status, WNOHANG) == children[k]) {
                statuses[k] = WIFEXITED(status) ? WEXITSTATUS(status) : 256;
                --running;
            }
        }
    }
    EXPECT_LE(most, 1) << "a second copy was stored (" << looks << " looks)";
    EXPECT_GT(looks, 0);
    EXPECT_LE(storedCopies(db), 1);
    sqlite3_close(db);
    // A change may fail when the other holds the file too long (it says so
    // and changes nothing); what must never happen is a second copy.
    EXPECT_LT(statuses[0], rounds / 2) << "changes that failed in the first process";
    EXPECT_LT(statuses[1], rounds / 2) << "changes that failed in the second process";
}

}  // namespace
