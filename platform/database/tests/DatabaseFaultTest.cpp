// What the storage layer says when the file fails it: each fault of a real
// file comes out as its own kind, naming the file and keeping SQLite's words,
// and leaves the file as it was. And one busy time-out shared by many steps.
#include "platform/core/Exceptions.h"
#include "platform/database/Connection.h"
#include "testsupport/ReadOnlyPath.h"
#include "testsupport/SqliteSizeLimit.h"
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cctype>
#include <functional>
#include <memory>
#include <random>
#include <thread>

namespace fs = std::filesystem;

namespace {

const char* faultName(TDatabaseFault f)
{
    switch (f) {
    case TDatabaseFault::Other: return "Other";
    case TDatabaseFault::CannotOpen: return "CannotOpen";
    case TDatabaseFault::ReadOnly: return "ReadOnly";
    case TDatabaseFault::NotADatabase: return "NotADatabase";
    case TDatabaseFault::Locked: return "Locked";
    case TDatabaseFault::DiskFull: return "DiskFull";
    case TDatabaseFault::SchemaMissing: return "SchemaMissing";
    case TDatabaseFault::IoError: return "IoError";
    }
    return "?";
}

// A connection of another program, through the bare sqlite3 API.
class Other {
public:
    explicit Other(const fs::path& file) { sqlite3_open(file.c_str(), &db_); }
    ~Other() { sqlite3_close(db_); }
    Other(const Other&) = delete;
    Other& operator=(const Other&) = delete;
    void exec(const char* sql) { ASSERT_EQ(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql; }

private:
    sqlite3* db_ = nullptr;
};

struct Files {
    testsupport::TempDir dir;
    fs::path folder = dir.path() / "Pemvik";
    fs::path file = folder / "Pemvik.mdb";
    std::string cs() const { return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + file.string() + ";"; }
    // A database with one table and two rows.
    void make() const
    {
        fs::create_directories(folder);
        Other db(file);
        db.exec("CREATE TABLE T (Name VARCHAR(10), N INTEGER); INSERT INTO T VALUES ('a', 1), ('b', 2)");
    }
};

struct FaultCase {
    const char* name;
    // Sets the fault up; may return what undoes it at the end, or a reason to skip.
    std::function<std::shared_ptr<void>(Files&, std::string& skip)> setUp;
    // The step that meets the fault.
    std::function<void(TDBConnection&)> step;
    TDatabaseFault fault;
    const char* detail;  // SQLite's own words
};

void open(TDBConnection& c) { c.Open(); }
void insert(TDBConnection& c)
{
    c.Open();
    int affected = 0;
    c.Execute("INSERT INTO T(Name,N) VALUES(\"c\",3);", affected);
}

const FaultCase faultCases[] = {
    {"no file, and its folder is a plain file",
     [](Files& f, std::string&) {
         testsupport::writeFile(f.folder, "not a folder");
         return std::shared_ptr<void>();
     },
     [](TDBConnection& c) { c.CreateNew(); }, TDatabaseFault::CannotOpen, "unable to open database file"},
    {"no file at all", [](Files& f, std::string&) {
         fs::create_directories(f.folder);
         return std::shared_ptr<void>();
     },
     open, TDatabaseFault::CannotOpen, "unable to open database file"},
    {"random bytes",
     [](Files& f, std::string&) {
         fs::create_directories(f.folder);
         std::mt19937 random(7);
         std::string bytes(4096, '\0');
         for (char& b : bytes)
             b = static_cast<char>(random());
         testsupport::writeFile(f.file, bytes);
         return std::shared_ptr<void>();
     },
     open, TDatabaseFault::NotADatabase, "file is not a database"},
    {"read-only file",
     [](Files& f, std::string& skip) {
         f.make();
         auto ro = std::make_shared<testsupport::ReadOnlyPath>(f.file);
         skip = ro->why();
         return std::shared_ptr<void>(ro);
     },
     insert, TDatabaseFault::ReadOnly, "attempt to write a readonly database"},
    {"folder not writable",
     [](Files& f, std::string& skip) {
         f.make();
         auto ro = std::make_shared<testsupport::ReadOnlyPath>(f.folder);
         skip = ro->why();
         return std::shared_ptr<void>(ro);
     },
     insert, TDatabaseFault::CannotOpen, "unable to open database file"},
    {"locked by another program",
     [](Files& f, std::string&) {
         f.make();
         auto other = std::make_shared<Other>(f.file);
         other->exec("BEGIN EXCLUSIVE; INSERT INTO T VALUES ('held', 9)");
         return std::shared_ptr<void>(other);
     },
     open, TDatabaseFault::Locked, "database is locked"},
    {"disk full",
     [](Files& f, std::string&) {
         f.make();
         return std::shared_ptr<void>(std::make_shared<testsupport::SqliteSizeLimit>());
     },
     [](TDBConnection& c) {
         c.Open();
         int affected = 0;
         c.Execute("INSERT INTO T(Name,N) VALUES(\"" + std::string(20000, 'x') + "\",3);", affected);
     },
     TDatabaseFault::DiskFull, "database or disk is full"},
    {"table missing",
     [](Files& f, std::string&) {
         f.make();
         return std::shared_ptr<void>();
     },
     [](TDBConnection& c) {
         c.Open();
         int affected = 0;
         c.Execute("INSERT INTO TVChannel(Name) VALUES(\"c\");", affected);
     },
     TDatabaseFault::SchemaMissing, "no such table: TVChannel"},
};

class DatabaseFault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(DatabaseFault, HasItsKindNamesTheFileAndLeavesItAsItWas)
{
    const FaultCase& c = GetParam();
    Files f;
    std::string skip;
    std::shared_ptr<void> undo = c.setUp(f, skip);
    if (!skip.empty())
        GTEST_SKIP() << skip;
    const std::string before = testsupport::readFile(f.file);
    // A short shared wait keeps the locked case quick.
    TDBSharedBusyWait wait(50);
    TDBConnection connection;
    connection.ConnectionString = f.cs();
    try {
        c.step(connection);
        ADD_FAILURE() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_STREQ(faultName(e.Fault()), faultName(c.fault)) << e.what();
        EXPECT_EQ(e.Path(), f.file.string());
        EXPECT_EQ(e.Detail(), c.detail);
        EXPECT_NE(std::string(e.what()).find(f.file.string()), std::string::npos) << e.what();
    }
    connection.Close();
    undo.reset();
    EXPECT_EQ(testsupport::readFile(f.file), before);
}

INSTANTIATE_TEST_SUITE_P(Files, DatabaseFault, ::testing::ValuesIn(faultCases),
                         [](const auto& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p)))
                                     name += *p;
                             return name;
                         });

// A statement on a connection that did not open tells why it did not.
TEST(DatabaseFaultAfterOpen, AStatementOnAFailedConnectionCarriesTheOpenFault)
{
    Files f;
    fs::create_directories(f.folder);
    testsupport::writeFile(f.file, std::string(2048, 'z'));
    TDBConnection c;
    c.ConnectionString = f.cs();
    EXPECT_THROW(c.Open(), EDatabaseError);
    int affected = 0;
    try {
        c.Execute("SELECT 1", affected);
        ADD_FAILURE() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Fault(), TDatabaseFault::NotADatabase) << e.what();
        EXPECT_EQ(e.Path(), f.file.string());
        EXPECT_EQ(e.Detail(), "file is not a database");
    }
}

// Four steps against a file locked all along wait one time-out in all: the
// first meets the lock and waits, every later one gives up at once.
TEST(SharedBusyWait, StepsAfterTheTimeIsSpentGiveUpWithoutWaiting)
{
    Files f;
    f.make();
    Other other(f.file);
    other.exec("BEGIN EXCLUSIVE; INSERT INTO T VALUES ('held', 9)");
    TDBSharedBusyWait wait(100);
    for (int step = 1; step <= 4; ++step) {
        TDBConnection c;
        c.ConnectionString = f.cs();
        try {
            c.Open();
            ADD_FAILURE() << "step " << step << " opened a locked file";
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.Fault(), TDatabaseFault::Locked) << e.what();
        }
        EXPECT_EQ(wait.Busy(), step);
        EXPECT_EQ(wait.GaveUp(), step - 1) << "step " << step;
    }
    EXPECT_EQ(TDBSharedBusyWait::Current(), &wait);
}

// A lock that goes away while the first step waits costs only that wait; and
// outside the shared wait, each connection has its own time-out again.
TEST(SharedBusyWait, ALockReleasedInTimeIsWaitedForAndTheScopeEnds)
{
    Files f;
    f.make();
    {
        TDBSharedBusyWait wait(60000);
        auto other = std::make_unique<Other>(f.file);
        other->exec("BEGIN EXCLUSIVE");
        TDBConnection c;
        c.ConnectionString = f.cs();
        // The other program lets go once the lock has been met.
        std::thread release([&other, &wait] {
            while (wait.Busy() == 0)
                std::this_thread::yield();
            other->exec("ROLLBACK");
        });
        c.Open();
        release.join();
        EXPECT_TRUE(c.Connected());
        EXPECT_EQ(wait.Busy(), 1);
        EXPECT_EQ(wait.GaveUp(), 0);
    }
    EXPECT_EQ(TDBSharedBusyWait::Current(), nullptr);
}

}  // namespace
