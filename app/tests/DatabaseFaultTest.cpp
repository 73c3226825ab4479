// The whole window against database files that fail it: each fault shows its
// Japanese message naming the file, the tick goes back to what is stored, and
// the file and its rows stay exactly as they were. A file locked for the whole
// start lets the window come up after one busy time-out, with a notice, and
// every tick is refused until the program starts again.

#include "app/FormLindoraUnit.h"
#include "app/FrameConfigAreaUnit.h"
#include "app/FrameConfigStationsUnit.h"
#include "app/FrameConfigTvUnit.h"
#include "app/tests/support/AppTest.h"
#include "db/DBTvBroadcast.h"
#include "db/DMUnit.h"
#include "platform/core/CodePage.h"
#include "platform/database/Connection.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/CheckLst.h"
#include "platform/widgets/ComCtrls.h"
#include "testsupport/ReadOnlyPath.h"
#include "testsupport/SqliteSizeLimit.h"

#include <sqlite3.h>

#include <chrono>
#include <functional>
#include <memory>
#include <random>

using namespace apptest;
namespace fs = std::filesystem;

namespace {

// Replaces the application's error handler for one test; messages in UTF-8.
class CaughtErrors {
public:
    CaughtErrors() : saved_(Application->OnException)
    {
        Application->OnException = [this](const AnsiString& Message) {
            messages.push_back(Cp932ToUtf8Lossy(Message));
        };
    }
    ~CaughtErrors() { Application->OnException = saved_; }
    std::vector<std::string> messages;

private:
    TExceptionEvent saved_;
};

// Another program's connection to the database file.
class OtherProgram {
public:
    explicit OtherProgram(const fs::path& File) { sqlite3_open(File.c_str(), &db_); }
    ~OtherProgram() { sqlite3_close(db_); }
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;
    void exec(const char* Sql) { ASSERT_EQ(sqlite3_exec(db_, Sql, nullptr, nullptr, nullptr), SQLITE_OK) << Sql; }
    int pageCount()
    {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db_, "PRAGMA page_count", -1, &st, nullptr);
        const int n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
        sqlite3_finalize(st);
        return n;
    }

private:
    sqlite3* db_ = nullptr;
};

class DatabaseFault : public AppTest {
protected:
    using Rows = std::vector<std::vector<std::string>>;

    TCheckListBox* bsList() const { return frame()->FrameBS->ChkLbox; }

    void showBs()
    {
        PUMP_UNTIL(isShown(frame()->FrameBS->TSList));
        frame()->PCtrl->SetActivePage(frame()->TSBSDigital);
    }

    // A first run that stores the first Count BS stations, then closes.
    void storeStations(int Count)
    {
        CaughtErrors none;
        openWindow();
        // The regions are stored too, so that a later start asks for nothing.
        PUMP_UNTIL(isShown(frame()->FrameArea->TSList));
        showBs();
        for (int i = 0; i < Count; ++i)
            clickBox(bsList(), i);
        closeWindow();
        ASSERT_TRUE(none.messages.empty()) << none.messages.front();
        ASSERT_EQ(channels().size(), static_cast<std::size_t>(Count));
        ASSERT_FALSE(areas().empty());
    }

    Rows channels() const { return sql("SELECT * FROM TVChannel ORDER BY rowid"); }
    Rows areas() const { return sql("SELECT * FROM TVLocalArea ORDER BY rowid"); }

    // Ticks BS station Index; the tick must be refused with one message, and
    // go back to unticked.
    std::string refusedTick(int Index)
    {
        CaughtErrors errors;
        clickBox(bsList(), Index);
        EXPECT_FALSE(bsList()->Checked(Index)) << "the tick stayed";
        EXPECT_EQ(errors.messages.size(), 1u);
        return errors.messages.empty() ? std::string() : errors.messages.front();
    }

    void expectNames(const std::string& Message, const std::vector<std::string>& Parts) const
    {
        EXPECT_NE(Message.find(databaseFile().string()), std::string::npos) << Message;
        for (const std::string& part : Parts)
            EXPECT_NE(Message.find(part), std::string::npos) << "missing \"" << part << "\" in:\n" << Message;
    }
};

// ---- Faults met when a tick is stored: the window started normally.

struct StoreFaultCase {
    const char* name;
    // Sets the fault up after the first run; the result keeps it up, or an
    // empty skip reason tells why it cannot be made here.
    std::function<std::shared_ptr<void>(const fs::path& File, std::string& Skip)> setUp;
    std::vector<std::string> says;
};

// Fills the table's last page with small rows, so that the next, larger row
// needs a new page of the file.
void fillLastPage(const fs::path& File)
{
    OtherProgram db(File);
    db.exec("VACUUM");
    for (int i = 0; i < 1000; ++i) {
        const int pages = db.pageCount();
        db.exec("BEGIN");
        db.exec("INSERT INTO TVChannel (ChannelNo, ChannelEx, Name, ModeInt) VALUES (900, -1, 'f', 2)");
        if (db.pageCount() != pages) {
            db.exec("ROLLBACK");
            return;
        }
        db.exec("COMMIT");
    }
    ADD_FAILURE() << "the table never grew";
}

void PrintTo(const StoreFaultCase& c, std::ostream* os) { *os << c.name; }

const StoreFaultCase storeFaultCases[] = {
    {"read-only file",
     [](const fs::path& File, std::string& Skip) {
         auto ro = std::make_shared<testsupport::ReadOnlyPath>(File);
         Skip = ro->why();
         return std::shared_ptr<void>(ro);
     },
     {"変更を保存できませんでした。", "ファイルが読み取り専用です。", "詳細: attempt to write a readonly database"}},
    {"folder not writable",
     [](const fs::path& File, std::string& Skip) {
         auto ro = std::make_shared<testsupport::ReadOnlyPath>(File.parent_path());
         Skip = ro->why();
         return std::shared_ptr<void>(ro);
     },
     {"変更を保存できませんでした。", "フォルダーに書き込めません。", "アクセス権",
      "詳細: unable to open database file"}},
    {"disk full",
     [](const fs::path& File, std::string&) {
         fillLastPage(File);
         return std::shared_ptr<void>(std::make_shared<testsupport::SqliteSizeLimit>());
     },
     {"変更を保存できませんでした。", "ディスクの空き容量が足りません。", "詳細: database or disk is full"}},
};

class StoreFault : public DatabaseFault, public ::testing::WithParamInterface<StoreFaultCase> {};

TEST_P(StoreFault, ShowsItsMessageAndLeavesTheTickAndTheFileAsStored)
{
    const StoreFaultCase& c = GetParam();
    storeStations(2);
    std::string skip;
    std::shared_ptr<void> fault = c.setUp(databaseFile(), skip);
    if (!skip.empty())
        GTEST_SKIP() << skip;
    const Rows storedChannels = channels();
    const Rows storedAreas = areas();
    const std::string before = testsupport::readFile(databaseFile());

    {
        CaughtErrors none;
        openWindow();
        showBs();
        EXPECT_TRUE(none.messages.empty()) << "the start was not affected: " << none.messages.front();
    }
    // A new station cannot be stored.
    const std::string message = refusedTick(2);
    expectNames(message, c.says);
    EXPECT_EQ(DM->TvBroadcastItems()->Count(), static_cast<int>(storedChannels.size()));
    closeWindow();
    fault.reset();
    EXPECT_EQ(channels(), storedChannels);
    EXPECT_EQ(areas(), storedAreas);
    EXPECT_TRUE(testsupport::readFile(databaseFile()) == before) << "the file changed";
}

INSTANTIATE_TEST_SUITE_P(Files, StoreFault, ::testing::ValuesIn(storeFaultCases), [](const auto& info) {
    std::string name;
    for (const char* p = info.param.name; *p; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p)))
            name += *p;
    return name;
});

// ---- Faults met at the start: the stored lists are not read.

struct StartFaultCase {
    const char* name;
    std::function<std::shared_ptr<void>(const fs::path& File, std::string& Skip)> setUp;
    std::vector<std::string> says;
};

void PrintTo(const StartFaultCase& c, std::ostream* os) { *os << c.name; }

const StartFaultCase startFaultCases[] = {
    {"folder not writable on the first start",
     [](const fs::path& File, std::string& Skip) {
         auto ro = std::make_shared<testsupport::ReadOnlyPath>(File.parent_path().parent_path());
         Skip = ro->why();
         return std::shared_ptr<void>(ro);
     },
     {"データベースファイルを作成できませんでした。", "アクセス権", "詳細: unable to open database file"}},
    {"random bytes",
     [](const fs::path& File, std::string&) {
         fs::create_directories(File.parent_path());
         std::mt19937 random(11);
         std::string bytes(16384, '\0');
         for (char& b : bytes)
             b = static_cast<char>(random());
         testsupport::writeFile(File, bytes);
         return std::shared_ptr<void>();
     },
     {"一覧を読み込めませんでした。", "データベースではないか、壊れています。", "詳細: file is not a database"}},
};

class StartFault : public DatabaseFault, public ::testing::WithParamInterface<StartFaultCase> {};

TEST_P(StartFault, TheWindowSaysSoOnceAndRefusesEveryTick)
{
    const StartFaultCase& c = GetParam();
    std::string skip;
    std::shared_ptr<void> fault = c.setUp(databaseFile(), skip);
    if (!skip.empty())
        GTEST_SKIP() << skip;
    const bool existed = fs::exists(databaseFile());
    const std::string before = testsupport::readFile(databaseFile());
    {
        CaughtErrors notice;
        openWindow();
        PUMP_UNTIL(!notice.messages.empty());
        showBs();
        EXPECT_EQ(notice.messages.size(), 1u) << notice.messages.back();
        expectNames(notice.messages.front(), c.says);
        expectNames(notice.messages.front(), {"チェックの変更は保存されません"});
    }
    // The station lists still come, but no tick is stored.
    expectNames(refusedTick(0), {"読み込めなかったため、この変更は保存しません。"});
    expectNames(refusedTick(1), {"読み込めなかったため"});
    EXPECT_EQ(DM->TvBroadcastItems()->Count(), 0);
    EXPECT_EQ(channelRows(), 0);
    closeWindow();
    fault.reset();
    EXPECT_EQ(fs::exists(databaseFile()), existed);
    EXPECT_TRUE(testsupport::readFile(databaseFile()) == before) << "the file changed";
}

INSTANTIATE_TEST_SUITE_P(Files, StartFault, ::testing::ValuesIn(startFaultCases), [](const auto& info) {
    std::string name;
    for (const char* p = info.param.name; *p; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p)))
            name += *p;
    return name;
});

// Three stations stored; another program holds the file locked for the whole
// start. The window comes up after one busy time-out, not one per step, says
// once that the lists were not read, and refuses the tick of a station that
// is in fact stored (before, it stored a second copy, and its untick then
// deleted both).
TEST_F(DatabaseFault, AFileLockedForTheWholeStartShowsTheWindowWithANoticeAndRefusesTicks)
{
    storeStations(3);
    const Rows storedChannels = channels();
    const Rows storedAreas = areas();
    const std::string before = testsupport::readFile(databaseFile());
    auto other = std::make_unique<OtherProgram>(databaseFile());
    other->exec("BEGIN EXCLUSIVE");
    other->exec("UPDATE TVChannel SET Name = Name");

    CaughtErrors notice;
    const auto start = std::chrono::steady_clock::now();
    openWindow();
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    RecordProperty("start_ms", static_cast<int>(took.count()));
    // Four steps each waiting a full time-out took four of them; one in all is
    // the contract (the bound leaves room for a slow machine).
    EXPECT_LT(took.count(), 2 * DatabaseBusyTimeoutMs) << "the steps of the start waited one by one";
    PUMP_UNTIL(!notice.messages.empty());
    showBs();
    ASSERT_EQ(notice.messages.size(), 1u);
    expectNames(notice.messages.front(), {"一覧を読み込めませんでした。", "ほかのプログラムがこのファイルを使用しています。",
                                          "閉じてから", "詳細: database is locked"});
    // The regions are neither read nor downloaded over the stored ones.
    EXPECT_TRUE(isShown(frame()->FrameArea->TSList));
    EXPECT_EQ(frame()->FrameArea->ChkLbox->Count(), 0);

    // Station 0 is stored, but the window could not know: its tick is refused.
    ASSERT_FALSE(bsList()->Checked(0));
    const std::string refused = refusedTick(0);
    expectNames(refused, {"読み込めなかったため、この変更は保存しません。", "ほかのプログラム"});
    // The refusal holds after the other program lets go, until a new start.
    other->exec("ROLLBACK");
    other.reset();
    refusedTick(0);
    EXPECT_EQ(channelRows(), 0);
    closeWindow();
    EXPECT_EQ(channels(), storedChannels);
    EXPECT_EQ(areas(), storedAreas);
    EXPECT_TRUE(testsupport::readFile(databaseFile()) == before) << "the file changed";

    // The next start reads the three stations, ticked.
    CaughtErrors none;
    openWindow();
    showBs();
    EXPECT_EQ(channelRows(), 3);
    EXPECT_TRUE(none.messages.empty());
}

}  // namespace
