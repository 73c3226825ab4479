// The terminal's words: one line per fault in the locale's language, outside
// values quoted so that they cannot break the line.

#include "messages/CommandLineMessages.h"
#include "messages/ExchangeMessages.h"
#include "messages/SettingMessages.h"
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

// Each fault is tried in both languages with outside text that holds a newline and a DEL byte. The
// result must contain neither byte and must end with the hint.
TEST(TerminalMessages, UsageErrorsAreOneLineEndingWithTheHelpHint)
{
    const TUsageFault faults[] = {
        TUsageFault::UnknownOption,   TUsageFault::BadCommandLine,  TUsageFault::BadListingHost,
        TUsageFault::EmptyDataDir,    TUsageFault::ExportWithImport, TUsageFault::ExtraArgument,
        TUsageFault::UnknownFormat,   TUsageFault::EmptyExportFile, TUsageFault::EmptyImportFile,
    };
    const struct {
        const char* Locale;
        std::string Hint;
    } languages[] = {
        {"C", " (pemvik --help shows the usage)"},
        {"ja_JP.UTF-8", " (pemvik --help で使い方を表示します)"},
    };
    for (const auto& language : languages) {
        // UsageErrorText takes no language argument, so the locale variable chooses it. The
        // variable is set before the inner loop because each text below is made while it holds.
        testsupport::EnvValue all("LC_ALL", language.Locale);
        for (const TUsageFault fault : faults) {
            const std::string text = UsageErrorText(fault, "a\nb\x7f");
            SCOPED_TRACE(text);
            EXPECT_EQ(text.find('\n'), std::string::npos);
            EXPECT_EQ(text.find('\x7f'), std::string::npos);
            // This has to stop the test: with a text shorter than the hint, the unsigned
            // subtraction below would wrap round and substr would throw std::out_of_range.
            ASSERT_GE(text.size(), language.Hint.size());
            EXPECT_EQ(text.substr(text.size() - language.Hint.size()), language.Hint);
        }
    }
}

TEST(TerminalMessages, FactsTakeTheirPlaceInEitherLanguage)
{
    // Each text made once in English, once in Japanese.
    const auto both = [](auto Make) {
        // Make runs twice, once under each setting. The pair is built before ja and en are
        // destroyed, so the second call still sees the Japanese locale.
        testsupport::EnvValue en("LC_ALL", "C");
        std::string english = Make();
        testsupport::EnvValue ja("LC_ALL", "ja_JP.UTF-8");
        return std::pair{english, Make()};
    };
    using Texts = std::pair<std::string, std::string>;
    // Each entry holds the texts produced, then the texts expected, with English first in both.
    // The tab in the first case must come out as the four characters \x09.
    const std::pair<Texts, Texts> cases[] = {
        {both([] { return UsageErrorText(TUsageFault::UnknownFormat, "c\tsv"); }),
         {"unknown format for --export: \"c\\x09sv\" (expected json, tsv or xmltv) (pemvik --help shows the usage)",
          "--export の形式が不明です: \"c\\x09sv\" (json, tsv, xmltv のどれか) (pemvik --help で使い方を表示します)"}},
        {both([] { return ExchangeErrorText({TExchangeFault::WriteFile, "/x/out.json", "Permission denied"}); }),
         {"cannot write /x/out.json (Permission denied) (any earlier file is left as it was)",
          "書き込めません: /x/out.json (Permission denied) (元のファイルはそのままです)"}},
        {both([] { return ImportCountsText(2, 1); }), {"2 added, 1 already stored", "2 件追加, 1 件は登録済み"}},
        {both([] {
             return ImportRefusedText("a.json", {TImportProblem::Missing, 3, "stations[0].name", {}});
         }),
         {"a.json: line 3 stations[0].name: missing (nothing was added)",
          "a.json: 3 行目 stations[0].name: 項目がありません (何も追加していません)"}},
        {both([] { return DataFolderErrorText("/srv/p", "Not a directory"); }),
         {"cannot use the --data-dir folder /srv/p (Not a directory)",
          "--data-dir のフォルダを使えません: /srv/p (Not a directory)"}},
    };
    for (const auto& [got, want] : cases) {
        EXPECT_EQ(got.first, want.first);
        EXPECT_EQ(got.second, want.second);
    }
}

TEST(TerminalMessages, ARefusedSettingQuotesAtMostEightyBytesOfItsValue)
{
    // The value is 102 bytes long, so the line break at its end lies past the 80 bytes kept.
    const std::string text = HostSettingErrorText(THostSettingFault::BadHost, "--listing-host",
                                                  std::string(100, 'a') + "\r\n");
    // The bracket and the ellipsis pin the length: 79 or 81 letters between them would not match.
    EXPECT_NE(text.find("「" + std::string(80, 'a') + "…」"), std::string::npos) << text;
    // A backslash in the value is written as \x5C, so it cannot be mistaken for the start of an
    // escape such as the \t that stands for the tab.
    EXPECT_EQ(HostSettingErrorText(THostSettingFault::BadPort, "X", "1\\\t"),
              "X のポート番号「1\\x5C\\t」は使えません。1 から 65535 までの数を指定してください。");
}

}  // namespace
