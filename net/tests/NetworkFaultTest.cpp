// The client's codes as the user reads them: each code's kind of fault says in
// Japanese what happened, where, and what to do; the code's words close it.
#include "net/NetworkFault.h"

#include "net/WinSockVHttpClient.h"
#include "platform/async/HostResolver.h"
#include "platform/core/CodePage.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;

// The texts are held in code page 932, while the literals in these tests are UTF-8, so they are
// converted before comparing.
std::string utf8(const AnsiString& s) { return Cp932ToUtf8Lossy(s); }

// One row of the table: the facts go in, and the text must contain each part of says, in any
// order.
struct NetworkCase {
    const char* name;
    TNetworkErrorFacts facts;
    std::vector<std::string> says;
    // Compared as a whole, unlike says. An empty string means that the message must have no detail
    // line.
    const char* detail;
};

std::vector<NetworkCase> networkCases()
{
    // Fills in host and port, so that a row names only what differs from tv.example.jp:8080.
    auto code = [](int c, const char* host = "tv.example.jp", int port = 8080) {
        return NetworkErrorFacts(c, host, port);
    };
    // These two faults do not start from an error code, so their facts are filled in by hand. The
    // status case copies host and port from markers, which is why its text names port 80.
    TNetworkErrorFacts markers;
    markers.Fault = TNetworkFault::PageFormat;
    markers.Host = "tv.example.jp";
    markers.Port = 80;
    TNetworkErrorFacts status = markers;
    status.Fault = TNetworkFault::HttpStatus;
    status.Status = 503;
    status.Detail = "HTTP/1.0 503 Service Unavailable";
    // The errno numbers and their wording are those of Linux, so these rows depend on the
    // platform. Lookup codes without a text of their own are shown relative to kLookupErrorBase:
    // base + 11 reads "host lookup error 11". Control characters in a host appear as visible
    // escapes, CR as \x0D and LF as \x0A.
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
        {"lookup refused", code(kLookupErrorBase + 11), {"ホスト名「tv.example.jp:8080」を調べられませんでした。", "DNS"},
         "host lookup error 11"},
        {"other", code(EPROTO), {"との通信に失敗しました。"}, "Protocol error (errno 71)"},
    };
}

TEST(NetworkText, EachFaultSaysWhatHappenedWhereAndWhatToDo)
{
    for (const NetworkCase& c : networkCases()) {
        // Adds the row's name to a failure, since the rows share the same checks.
        SCOPED_TRACE(c.name);
        const TErrorText text = NetworkErrorText(c.facts);
        const std::string body = utf8(text.Text);
        for (const std::string& part : c.says)
            EXPECT_THAT(body, HasSubstr(part));
        // Matters for the row whose host contains CR LF: the raw character must not reach the text
        // the user sees.
        EXPECT_EQ(body.find('\r'), std::string::npos);
        EXPECT_EQ(utf8(text.Detail), c.detail);
        // With a detail, the message ends in a line of its own for it. Without one, the message is
        // the plain text, with no empty label left behind.
        if (*c.detail)
            EXPECT_THAT(utf8(text.Message()), EndsWith(std::string("\n詳細: ") + c.detail));
        else
            EXPECT_EQ(text.Message(), text.Text);
    }
}

TEST(NetworkText, CodesMapToTheirKinds)
{
    // Socket and lookup codes can share a kind: ETIMEDOUT and kLookupTimeout both mean NoAnswer. A
    // lookup code with no closer kind becomes Lookup, and 0 becomes Other.
    const std::pair<int, TNetworkFault> cases[] = {
        {ECONNREFUSED, TNetworkFault::Refused},       {ETIMEDOUT, TNetworkFault::NoAnswer},
        {kLookupTimeout, TNetworkFault::NoAnswer},    {EPIPE, TNetworkFault::Cut},
        {kLookupNoData, TNetworkFault::NotFound},     {EHOSTUNREACH, TNetworkFault::Unreachable},
        {kHttpErrorBadHost, TNetworkFault::BadHost},  {kHttpErrorRedirect, TNetworkFault::Redirect},
        {kLookupErrorBase + 16, TNetworkFault::Lookup}, {0, TNetworkFault::Other},
    };
    // The kinds are compared as int, so that a failure shows plain numbers next to the code.
    for (const auto& [code, fault] : cases)
        EXPECT_EQ(static_cast<int>(NetworkFaultOfCode(code)), static_cast<int>(fault)) << code;
    EXPECT_EQ(NetworkErrorFacts(kLookupErrorBase + 16, "h", 80).Detail, "host lookup error 16");
}

}  // namespace
