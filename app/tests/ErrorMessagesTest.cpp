// The user's error texts: each kind of fault reads in Japanese what failed,
// where, and what to do, with the library's words as the last line only.
#include "app/ErrorMessages.h"
#include "net/WinSockVHttpClient.h"
#include "platform/async/HostResolver.h"
#include "platform/core/CodePage.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Builds error facts by hand or from error codes and exceptions, turns them into texts and
// searches those for expected phrases, with no window, file or server involved. Facts come from
// DatabaseErrorFacts or NetworkErrorFacts, the text functions split them into Text and Detail, and
// Message() joins the two into what the user reads. The application's strings are CP932 while the
// expected phrases are UTF-8, so results are converted before they are compared. Phrases are
// matched as parts, which lets the wording around them change without breaking a case.
std::string utf8(const AnsiString& s) { return Cp932ToUtf8Lossy(s); }

// Starts with one empty line so that back() is valid from the first character on. The result
// therefore has at least one element, and callers may use front() and back() unchecked: "" gives
// one empty line, "a\nb" gives two, and a closing "\n" adds an empty last line.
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

// Expectations rather than assertions, so one run reports each missing part. The order of the
// parts in the text is not checked.
void expectContainsAll(const std::string& text, const std::vector<std::string>& parts)
{
    for (const std::string& part : parts)
        EXPECT_NE(text.find(part), std::string::npos) << "missing \"" << part << "\" in:\n" << text;
}

struct DatabaseCase {
    TDatabaseFault fault;
    TDatabaseTask task;
    // Used twice: handed in as the library's message and expected back word for word after "詳細: ".
    // It has to be a single line, since only the last line of the message is compared with it.
    const char* detail;
    std::vector<std::string> says;  // UTF-8 parts the text must hold
};

// A case prints as its library text, so that test names stay the same from run to run.
void PrintTo(const DatabaseCase& c, std::ostream* os)
{
    *os << c.detail;
}

// The CannotOpen cases below quote this path's folder literally, so a change here must be made
// there too.
const std::string kFile = "/home/u/.local/share/Pemvik/Pemvik.mdb";

class DatabaseText : public ::testing::TestWithParam<DatabaseCase> {};

TEST_P(DatabaseText, SaysWhatFailedWhereAndWhatToDo)
{
    const DatabaseCase& c = GetParam();
    const TErrorText text = DatabaseErrorText({c.fault, c.task, kFile, c.detail});
    const std::string body = utf8(text.Text);
    expectContainsAll(body, c.says);
    EXPECT_NE(body.find("ファイル: " + kFile), std::string::npos) << body;
    // The library's own words stay out of the text, and close the message.
    EXPECT_EQ(body.find(c.detail), std::string::npos) << body;
    const std::vector<std::string> all = lines(utf8(text.Message()));
    EXPECT_EQ(all.back(), std::string("詳細: ") + c.detail);
    // The detail takes the last line, so at least three lines must come before it.
    EXPECT_GE(all.size(), 4u);
}

// Some faults appear under two tasks because the task changes the wording: CannotOpen while
// creating says the file could not be created, while storing it says the folder cannot be written
// to. Locked likewise differs between Store and Refuse.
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

TEST(DatabaseErrorFacts, TakeTheErrorsOwnTaskOverTheCallersGuess)
{
    // Built without a task, so the one passed by the caller, Store, is what the facts end up with.
    const EDatabaseError open(TDatabaseFault::Locked, kFile, "database is locked", "Cannot open ...");
    const TDatabaseErrorFacts stored = DatabaseErrorFacts(open, TDatabaseTask::Store);
    EXPECT_EQ(stored.Task, TDatabaseTask::Store);
    EXPECT_EQ(stored.Fault, TDatabaseFault::Locked);
    EXPECT_EQ(stored.Path, kFile);
    EXPECT_EQ(stored.Detail, "database is locked");
    // Wraps the first error and carries its own task. Refuse must win over the caller's Store,
    // while the detail still comes from the wrapped error and not from the new message "refused".
    const EDatabaseError refused(open, TDatabaseTask::Refuse, "refused");
    EXPECT_EQ(DatabaseErrorFacts(refused, TDatabaseTask::Store).Task, TDatabaseTask::Refuse);
    EXPECT_EQ(DatabaseErrorFacts(refused, TDatabaseTask::Store).Detail, "database is locked");
    // A plain message is its own detail.
    const EDatabaseError plain("The value of column \"ChannelNo\" is not an integer: \"twelve\"");
    EXPECT_EQ(DatabaseErrorFacts(plain, TDatabaseTask::Read).Detail, plain.what());
}

TEST(StoringErrorMessage, WordsDatabaseErrorsByKindAndKeepsOthersAsTheirDetail)
{
    const EDatabaseError full(TDatabaseFault::DiskFull, kFile, "database or disk is full", "The statement failed");
    const std::string message = utf8(StoringErrorMessage(full));
    expectContainsAll(message, {"変更を保存できませんでした。", kFile, "空き容量"});
    EXPECT_EQ(lines(message).back(), "詳細: database or disk is full");
    // An exception that is no database error has no kind or path to word, so the general sentence
    // opens the message and what() closes it.
    const std::string other = utf8(StoringErrorMessage(std::runtime_error("boom")));
    EXPECT_EQ(lines(other).front(), "変更を保存できませんでした。");
    EXPECT_EQ(lines(other).back(), "詳細: boom");
}

struct NetworkCase {
    const char* name;
    TNetworkErrorFacts facts;
    std::vector<std::string> says;
    // Empty when the facts carry no detail; the message must then equal the text.
    const char* detail;
};

std::vector<NetworkCase> networkCases()
{
    // The defaults give the quoted "tv.example.jp:8080" that several cases look for; a case passes
    // its own host and port only where they matter.
    auto code = [](int c, const char* host = "tv.example.jp", int port = 8080) {
        return NetworkErrorFacts(c, host, port);
    };
    // A wrong page format and an HTTP status are given as facts filled in directly, not through a
    // code. Detail stays unset here, which is the one case expecting an empty detail.
    TNetworkErrorFacts markers;
    markers.Fault = TNetworkFault::PageFormat;
    markers.Host = "tv.example.jp";
    markers.Port = 80;
    // Copied for its host and port, so the fault must be replaced before use.
    TNetworkErrorFacts status = markers;
    status.Fault = TNetworkFault::HttpStatus;
    status.Status = 503;
    status.Detail = "HTTP/1.0 503 Service Unavailable";
    // The errno numbers in the expected details are those of Linux. In the CR LF case the port is
    // 0 and the quoted setting shows none, and its control characters must appear as the visible
    // characters \x0D\x0A.
    return {
        {"refused", code(ECONNREFUSED), {"「tv.example.jp:8080」に接続できません。", "サーバーが動いているか"},
         "Connection refused (errno 111)"},
        {"silent", code(kHttpErrorTimedOut), {"「tv.example.jp:8080」から応答がありません。", "再試行"},
         "no data within the time limit"},
        {"closed unanswered", code(kHttpErrorNoResponse), {"応答がありません。"},
         "connection closed without a response"},
        {"short body", code(kHttpErrorShortBody), {"応答が途中で切れました。"},
         "connection closed before the announced length"},
        {"reset", code(ECONNRESET), {"応答が途中で切れました。"}, "Connection reset by peer (errno 104)"},
        {"unknown host", code(kLookupNotFound), {"ホスト名「tv.example.jp:8080」が見つかりません。"}, "host not found"},
        {"no route", code(ENETUNREACH), {"ネットワークの経路がありません。"}, "Network is unreachable (errno 101)"},
        {"setting with CR LF", code(kHttpErrorBadHost, "127.0.0.1\r\nX-Injected: yes", 0),
         {"PEMVIK_LISTING_HOST", "「127.0.0.1\\x0D\\x0AX-Injected: yes」", "1 から 65535 までのポート番号"}, "invalid host"},
        {"setting refused by the lookup", code(kLookupBadName, "bad host", 80), {"PEMVIK_LISTING_HOST"},
         "invalid host name"},
        {"too large", code(kHttpErrorResponseTooLarge), {"応答が大きすぎるため"}, "response too large"},
        {"redirect loop", code(kHttpErrorRedirect), {"転送が多すぎるか"}, "redirect not followed"},
        {"challenge", code(kHttpErrorAuthNotAnswered), {"認証に応えられませんでした。"},
         "authentication challenge not answered"},
        {"page without markers", markers, {"ページの形式が違います。", "「tv.example.jp:80」"}, ""},
        {"status", status, {"「tv.example.jp:80」がエラー 503 を返しました。"}, "HTTP/1.0 503 Service Unavailable"},
        {"other", code(EPROTO), {"との通信に失敗しました。"}, "Protocol error (errno 71)"},
    };
}

TEST(NetworkText, EachFaultSaysWhatHappenedWhereAndWhatToDo)
{
    for (const NetworkCase& c : networkCases()) {
        SCOPED_TRACE(c.name);
        const TErrorText text = NetworkErrorText(c.facts);
        const std::string body = utf8(text.Text);
        expectContainsAll(body, c.says);
        // Line feeds separate the text's own lines, but a carriage return could only have come
        // through unescaped from the host setting.
        EXPECT_EQ(body.find('\r'), std::string::npos);
        EXPECT_EQ(utf8(text.Detail), c.detail);
        if (*c.detail)
            EXPECT_EQ(lines(utf8(text.Message())).back(), std::string("詳細: ") + c.detail);
        else
            EXPECT_EQ(text.Message(), text.Text);
    }
}

TEST(NetworkText, CodesMapToTheirKinds)
{
    // System errors, lookup errors and the client's own codes share one int range, and different
    // sources may meet in one kind: ETIMEDOUT and kLookupTimeout both mean NoAnswer. Codes without
    // a kind of their own, 0 included, fall to Other.
    const std::pair<int, TNetworkFault> cases[] = {
        {ECONNREFUSED, TNetworkFault::Refused},       {ETIMEDOUT, TNetworkFault::NoAnswer},
        {kLookupTimeout, TNetworkFault::NoAnswer},    {EPIPE, TNetworkFault::Cut},
        {kLookupNoData, TNetworkFault::NotFound},     {EHOSTUNREACH, TNetworkFault::Unreachable},
        {kHttpErrorBadHost, TNetworkFault::BadHost},  {kHttpErrorRedirect, TNetworkFault::Redirect},
        {kLookupErrorBase + 16, TNetworkFault::Other}, {0, TNetworkFault::Other},
    };
    for (const auto& [code, fault] : cases)
        EXPECT_EQ(static_cast<int>(NetworkFaultOfCode(code)), static_cast<int>(fault)) << code;
    // The base is taken off again for display, so kLookupErrorBase + 16 reads as 16.
    EXPECT_EQ(NetworkErrorFacts(kLookupErrorBase + 16, "h", 80).Detail, "host lookup error 16");
}

}  // namespace
