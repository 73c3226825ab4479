// Reading the command line: each option's value, bad values refused with one
// line, help in the language of the locale.

#include "cmdline/CommandLine.h"
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>

namespace {

// One command line and what it should give. Fragment is searched for inside Text, not compared
// with the whole, so rows need not repeat complete messages.
struct Case {
    const char* Label;
    QStringList Args;
    TCommandAction Action;
    std::string Fragment;  // in Text (Error: the message)
};

// Puts the program name first, because the parser skips the first argument; without it the option
// under test would be ignored.
TCommandLine parse(QStringList Args)
{
    Args.prepend(QStringLiteral("pemvik"));
    return ParseCommandLine(Args);
}

QString q(const char* Text) { return QString::fromUtf8(Text); }

// Runs each row through the parser and checks the action and part of the text. The rows come in
// near pairs that differ in one point: "--data-dir" lacks a value, while "--data-dir=" gives an
// empty one and gets its own message.
TEST(CommandLine, ActionsAndErrors)
{
    // The fragments are English, and LC_ALL overrides the other locale variables, so the table
    // also passes on a machine set to Japanese.
    testsupport::EnvValue lcAll("LC_ALL", "C");
    const Case cases[] = {
        {"nothing", {}, TCommandAction::Window, ""},
        {"help", {q("--help")}, TCommandAction::Help, "Usage: pemvik"},
        {"short help", {q("-h")}, TCommandAction::Help, "--data-dir DIR"},
        {"help wins", {q("--export"), q("json"), q("-h")}, TCommandAction::Help, "--import FILE"},
        {"version", {q("--version")}, TCommandAction::Version, "pemvik 0."},
        {"export", {q("--export"), q("xmltv")}, TCommandAction::Export, ""},
        {"import", {q("--import"), q("a.json")}, TCommandAction::Import, ""},
        {"unknown long option", {q("--colour")}, TCommandAction::Error, "unknown option: --colour"},
        {"unknown short option", {q("-x")}, TCommandAction::Error, "unknown option: -x"},
        {"missing value", {q("--data-dir")}, TCommandAction::Error, "--data-dir"},
        {"empty data folder", {q("--data-dir=")}, TCommandAction::Error, "--data-dir needs a folder"},
        {"unknown format", {q("--export"), q("csv")}, TCommandAction::Error, "unknown format for --export: \"csv\""},
        {"two files", {q("--export"), q("json"), q("a"), q("b")}, TCommandAction::Error, "unexpected argument: b"},
        {"file without export", {q("a.json")}, TCommandAction::Error, "unexpected argument: a.json"},
        {"export and import", {q("--export"), q("json"), q("--import"), q("a")}, TCommandAction::Error,
         "--export and --import"},
        {"empty import", {q("--import=")}, TCommandAction::Error, "--import needs a file"},
        {"host with blank", {q("--listing-host"), q("a b")}, TCommandAction::Error, "bad value for --listing-host"},
        {"host with path", {q("--listing-host=example.jp/x")}, TCommandAction::Error, "--listing-host"},
        {"host with header", {q("--listing-host=example.jp\r\nX: y")}, TCommandAction::Error, "--listing-host"},
        {"host with blanks around", {q("--listing-host= example.jp ")}, TCommandAction::Error, "--listing-host"},
        {"control character in an option name", {q("--a\nb")}, TCommandAction::Error, "--a\\x0Ab"},
        {"port past range", {q("--listing-host=example.jp:70000")}, TCommandAction::Error, "--listing-host"},
        {"empty host", {q("--listing-host=")}, TCommandAction::Error, "--listing-host"},
        {"only a port", {q("--listing-host=:80")}, TCommandAction::Error, "--listing-host"},
    };
    for (const Case& c : cases) {
        // Names the row in a failure, since all rows share the same checks.
        SCOPED_TRACE(c.Label);
        const TCommandLine line = parse(c.Args);
        EXPECT_EQ(line.Action, c.Action) << line.Text;
        EXPECT_NE(line.Text.find(c.Fragment), std::string::npos) << line.Text;
        if (c.Action == TCommandAction::Error) {
            // Matters most for the option name with a line break in it: the message has to show it
            // as \x0A to stay on one line.
            EXPECT_EQ(line.Text.find('\n'), std::string::npos) << "one line: " << line.Text;
        }
    }
}

// Checks the parsed values rather than the action: host and port split apart, the format, and the
// file name in the right field whether it comes before or after the option.
TEST(CommandLine, ValuesGoWhereTheyAreUsed)
{
    struct ValueCase {
        QStringList Args;
        std::optional<std::string> Host;
        std::optional<int> Port;
        TExportFormat Format;
        std::string File;
    };
    // Upper-case "JSON" is accepted as a format name. The import row has a Japanese file name,
    // whose six UTF-8 bytes before the extension must come back unchanged.
    const ValueCase cases[] = {
        {{q("--listing-host"), q("listings.example.jp")}, "listings.example.jp", std::nullopt, TExportFormat::Json, ""},
        {{q("--listing-host=127.0.0.1:8080")}, "127.0.0.1", 8080, TExportFormat::Json, ""},
        {{q("--export"), q("JSON"), q("out.json")}, std::nullopt, std::nullopt, TExportFormat::Json, "out.json"},
        {{q("--export=tsv")}, std::nullopt, std::nullopt, TExportFormat::Tsv, ""},
        {{q("out.xml"), q("--export"), q("xmltv")}, std::nullopt, std::nullopt, TExportFormat::Xmltv, "out.xml"},
        {{q("--import"), q("\xE4\xBF\x9D\xE5\xAD\x98.json")}, std::nullopt, std::nullopt, TExportFormat::Json,
         "\xE4\xBF\x9D\xE5\xAD\x98.json"},
    };
    for (const ValueCase& c : cases) {
        const TCommandLine line = parse(c.Args);
        SCOPED_TRACE(c.Args.join(u' ').toStdString());
        // Reports a host on one side only; EXPECT_EQ lets the test go on, so the guard below keeps
        // both optionals from being read when empty.
        EXPECT_EQ(line.ListingHost.has_value(), c.Host.has_value());
        if (line.ListingHost && c.Host) {
            EXPECT_EQ(line.ListingHost->Host, *c.Host);
            EXPECT_EQ(line.ListingHost->Port, c.Port);
        }
        // Compared for rows without an export as well, where the format keeps its default, Json.
        EXPECT_EQ(line.Format, c.Format);
        EXPECT_EQ(line.File, c.File);
    }
}

// A relative folder is joined to the current directory, an absolute one is passed through
// untouched.
TEST(CommandLine, DataFolderIsMadeAbsolute)
{
    const TCommandLine relative = parse({q("--data-dir"), q("some/where")});
    // ASSERT ends the test here, because the next line reads the optional.
    ASSERT_TRUE(relative.DataDir);
    // The expected path is worked out from the current directory, so the test may run from
    // anywhere.
    EXPECT_EQ(*relative.DataDir, QDir::current().absoluteFilePath(q("some/where")).toStdString());
    const TCommandLine absolute = parse({q("--data-dir=/srv/pemvik")});
    // Comparing two optionals makes a missing value a plain failure, with no assertion needed
    // first.
    EXPECT_EQ(absolute.DataDir, std::optional<std::string>("/srv/pemvik"));
}

// Checks which variable decides the language: LC_ALL comes before LC_MESSAGES, and LC_MESSAGES
// before LANG. So LC_ALL=C gives English although LANG is Japanese, and LC_ALL=ja_JP.UTF-8 gives
// Japanese although LANG is English.
TEST(CommandLine, HelpAndErrorsFollowTheLocale)
{
    struct Locale {
        std::optional<std::string> All, Messages, Lang;
        bool Japanese;
    };
    // The eucJP row expects the same UTF-8 literals as the other Japanese rows: the locale picks
    // the language, not the encoding of the text.
    const Locale locales[] = {
        {std::nullopt, std::nullopt, "ja_JP.UTF-8", true},
        {"ja_JP.UTF-8", std::nullopt, "en_GB.UTF-8", true},
        {"C", std::nullopt, "ja_JP.UTF-8", false},
        {std::nullopt, "en_US.UTF-8", "ja_JP.UTF-8", false},
        {std::nullopt, std::nullopt, std::nullopt, false},
        {"", std::nullopt, "ja_JP.eucJP", true},
    };
    for (const Locale& l : locales) {
        // All three variables are handled for each row, so the locale of the machine running the
        // test does not decide the outcome. The objects must live until both parses below are
        // done.
        testsupport::EnvValue all("LC_ALL", l.All);
        testsupport::EnvValue messages("LC_MESSAGES", l.Messages);
        testsupport::EnvValue lang("LANG", l.Lang);
        SCOPED_TRACE(l.All.value_or("-") + " " + l.Messages.value_or("-") + " " + l.Lang.value_or("-"));
        // Help and error text are made during the parse, so each is requested under the row's
        // locale; one covers HelpText, the other UsageErrorText.
        const std::string help = parse({q("--help")}).Text;
        const std::string error = parse({q("--nope")}).Text;
        if (l.Japanese) {
            EXPECT_NE(help.find("使い方: pemvik"), std::string::npos) << help;
            EXPECT_NE(help.find("Pemvik.mdb"), std::string::npos) << help;
            // The sentence is translated, but the option appears as it was typed.
            EXPECT_NE(error.find("不明なオプションです: --nope"), std::string::npos) << error;
        } else {
            EXPECT_NE(help.find("Usage: pemvik"), std::string::npos) << help;
            // The database file name has to appear in the help of both languages.
            EXPECT_NE(help.find("Pemvik.mdb"), std::string::npos) << help;
            EXPECT_NE(error.find("unknown option: --nope"), std::string::npos) << error;
        }
    }
}

}  // namespace
