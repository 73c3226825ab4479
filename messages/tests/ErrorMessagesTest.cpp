// The user's error texts: each kind of fault reads in Japanese what failed,
// where, and what to do, with the library's words as the last line only.
#include "messages/ErrorMessages.h"
#include "platform/core/CodePage.h"

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The texts come back in code page 932 and the expected parts are UTF-8 literals, so every text is
// converted before it is compared.
std::string utf8(const AnsiString& s) { return Cp932ToUtf8Lossy(s); }

// Starts with one empty line, so the result is never empty and back() is valid even for an empty
// text. "a\nb" gives two lines, and a closing line break gives an empty last one.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out(1);
    for (char c : text) {
        if (c == '\n')
            out.emplace_back();
        else
            out.back() += c;
    }
    return out;
}

// EXPECT and not ASSERT, so one run reports every missing part, each with the full text beside it.
void expectContainsAll(const std::string& text, const std::vector<std::string>& parts)
{
    for (const std::string& part : parts)
        EXPECT_NE(text.find(part), std::string::npos) << "missing \"" << part << "\" in:\n" << text;
}

// One fault met during one task. The parts in says are looked for anywhere in the text, so their
// order is not checked.
struct DatabaseCase {
    TDatabaseFault fault;
    TDatabaseTask task;
    // Serves three ends: the facts' Detail, the expected last line, and the printed form of the
    // case. It must not occur in the window's own sentences, or the check that it stays out of
    // Text fails.
    const char* detail;
    std::vector<std::string> says;  // UTF-8 parts the text must hold
};

// A case prints as its library text, so that test names stay the same from run to run.
void PrintTo(const DatabaseCase& c, std::ostream* os)
{
    *os << c.detail;
}

// The CannotOpen cases expect the folder part of this path in the advice, so a change here must be
// made there too. It is plain ASCII and reads the same in both encodings.
const std::string kFile = "/home/u/.local/share/Pemvik/Pemvik.mdb";

// Holds no state of its own; it only ties the cases to the test body.
class DatabaseText : public ::testing::TestWithParam<DatabaseCase> {};

TEST_P(DatabaseText, SaysWhatFailedWhereAndWhatToDo)
{
    const DatabaseCase& c = GetParam();
    // The braces fill the facts by position: fault, task, path, detail.
    const TErrorText text = DatabaseErrorText({c.fault, c.task, kFile, c.detail});
    const std::string body = utf8(text.Text);
    expectContainsAll(body, c.says);
    EXPECT_NE(body.find("ファイル: " + kFile), std::string::npos) << body;
    // The library's own words stay out of the text, and close the message.
    EXPECT_EQ(body.find(c.detail), std::string::npos) << body;
    // Split from Message and not from Text, since only Message carries the detail line.
    const std::vector<std::string> all = lines(utf8(text.Message()));
    EXPECT_EQ(all.back(), std::string("詳細: ") + c.detail);
    // What failed, the file, why and the detail make four. The case with Other and Unknown has
    // just these, as it gets neither advice nor a restart notice.
    EXPECT_GE(all.size(), 4u);
}

// Every database fault and every task that the texts tell apart appears at least once. CannotOpen
// is there twice, since the first sentence changes with the task while the folder advice stays.
// The Read and Refuse cases also look for the restart notice, which a Store text does not get.
INSTANTIATE_TEST_SUITE_P(
    Kinds, DatabaseText,
    ::testing::Values(
        DatabaseCase{TDatabaseFault::Locked, TDatabaseTask::Store, "database is locked",
                     {"変更を保存できませんでした。", "ほかのプログラムがこのファイルを使用しています。", "閉じてから"}},
        DatabaseCase{TDatabaseFault::DiskFull, TDatabaseTask::Store, "database or disk is full",
                     {"変更を保存できませんでした。", "ディスクの空き容量が足りません。", "空き容量を増やして"}},
        DatabaseCase{TDatabaseFault::ReadOnly, TDatabaseTask::Store, "attempt to write a readonly database",
                     {"ファイルが読み取り専用です。", "読み取り専用の設定とアクセス権"}},
        DatabaseCase{TDatabaseFault::CannotOpen, TDatabaseTask::Create, "unable to open database file",
                     {"データベースファイルを作成できませんでした。",
                      "フォルダー「/home/u/.local/share/Pemvik」が存在し", "アクセス権を確かめて"}},
        DatabaseCase{TDatabaseFault::CannotOpen, TDatabaseTask::Store, "unable to open database file",
                     {"フォルダーに書き込めません。", "フォルダー「/home/u/.local/share/Pemvik」"}},
        DatabaseCase{TDatabaseFault::NotADatabase, TDatabaseTask::Read, "file is not a database",
                     {"保存されている放送局と地域の一覧を読み込めませんでした。", "データベースではないか、壊れています。",
                      "別の場所へ移すと", "起動し直してください", "チェックの変更は保存されません"}},
        DatabaseCase{TDatabaseFault::Locked, TDatabaseTask::Refuse, "database is locked",
                     {"読み込めなかったため、この変更は保存しません。", "ほかのプログラム", "起動し直して"}},
        DatabaseCase{TDatabaseFault::SchemaMissing, TDatabaseTask::Store, "no such table: TVChannel",
                     {"必要な表または列がありません。", "足りない表と列が作られます"}},
        DatabaseCase{TDatabaseFault::IoError, TDatabaseTask::Store, "disk I/O error",
                     {"読み書きに失敗しました。", "ディスクの状態"}},
        DatabaseCase{TDatabaseFault::Other, TDatabaseTask::Unknown, "datatype mismatch",
                     {"データベースの処理に失敗しました。", "受け付けませんでした。"}}));

// Covers both sides of the choice in DatabaseErrorFacts: an error without a task takes the
// caller's, and an error with one keeps it.
TEST(DatabaseErrorFacts, TakeTheErrorsOwnTaskOverTheCallersGuess)
{
    const EDatabaseError open(TDatabaseFault::Locked, kFile, "database is locked", "Cannot open ...");
    // The error was built without a task, so Store comes from the argument.
    const TDatabaseErrorFacts stored = DatabaseErrorFacts(open, TDatabaseTask::Store);
    EXPECT_EQ(stored.Task, TDatabaseTask::Store);
    EXPECT_EQ(stored.Fault, TDatabaseFault::Locked);
    EXPECT_EQ(stored.Path, kFile);
    EXPECT_EQ(stored.Detail, "database is locked");
    // Built from the first error with a task and a new message. The detail must still be the
    // library's words and not "refused", because the user is shown the cause.
    const EDatabaseError refused(open, TDatabaseTask::Refuse, "refused");
    EXPECT_EQ(DatabaseErrorFacts(refused, TDatabaseTask::Store).Task, TDatabaseTask::Refuse);
    EXPECT_EQ(DatabaseErrorFacts(refused, TDatabaseTask::Store).Detail, "database is locked");
    // A plain message is its own detail.
    const EDatabaseError plain("The value of column \"ChannelNo\" is not an integer: \"twelve\"");
    // With only a message given, Detail must equal what(), or the user would see no cause at all.
    EXPECT_EQ(DatabaseErrorFacts(plain, TDatabaseTask::Read).Detail, plain.what());
}

// Takes both branches of StoringErrorMessage: the database error gets path and advice by its kind,
// the other one just the failed task and its own words.
TEST(StoringErrorMessage, WordsDatabaseErrorsByKindAndKeepsOthersAsTheirDetail)
{
    const EDatabaseError full(TDatabaseFault::DiskFull, kFile, "database or disk is full", "The statement failed");
    const std::string message = utf8(StoringErrorMessage(full));
    expectContainsAll(message, {"変更を保存できませんでした。", kFile, "空き容量"});
    EXPECT_EQ(lines(message).back(), "詳細: database or disk is full");
    // A runtime_error fails the cast to EDatabaseError, so "boom" has to arrive through what().
    const std::string other = utf8(StoringErrorMessage(std::runtime_error("boom")));
    EXPECT_EQ(lines(other).front(), "変更を保存できませんでした。");
    EXPECT_EQ(lines(other).back(), "詳細: boom");
}

}  // namespace
