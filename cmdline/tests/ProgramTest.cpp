// The built program run as a process: bad options end with status 2 and one
// line on standard error, --data-dir and --listing-host beat the environment,
// export and import work without a window.

#include "testsupport/DemoSite.h"
#include "cmdline/tests/ProgramRun.h"
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace {

using programrun::Result;

using Env = std::map<std::string, std::optional<std::string>>;

// Runs the program directly, without a shell, and checks its status, its two output streams and
// the files it makes. A test gives arguments and an Env of changes; environment() lays those over
// the system environment and two fixed defaults, and run() waits for the end and returns a Result.
// An Env entry without a value removes the variable, which differs from setting it to an empty
// string. The last test starts its process by hand, because it needs a window that stays open.
QProcessEnvironment environment(const Env& Changes)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    // Applied after the defaults, so a test can replace LC_ALL or take it away altogether.
    for (const auto& [name, value] : Changes) {
        if (value)
            env.insert(QString::fromStdString(name), QString::fromStdString(*value));
        else
            env.remove(QString::fromStdString(name));
    }
    return env;
}

// Each string arrives as one argument, blanks included: "bad host" is not split. The text has to
// be UTF-8, as fromStdString() expects.
QStringList arguments(const std::vector<std::string>& Args)
{
    QStringList out;
    for (const std::string& a : Args)
        out << QString::fromStdString(a);
    return out;
}

// The joined arguments serve as the failure text if the program has not ended after 120 seconds.
Result run(const std::vector<std::string>& Args, const Env& Changes = {})
{
    QProcess p;
    p.setProcessEnvironment(environment(Changes));
    p.start(QStringLiteral(PEMVIK_PROGRAM), arguments(Args));
    return programrun::finish(p, 120000, arguments(Args).join(QLatin1Char(' ')).toStdString());
}

using Program = programrun::ProgramTest;

// Status 2 stands for a command line that cannot be used; work that fails once started, such as a
// refused import, ends with 1.
TEST_F(Program, BadCommandLinesEndWithStatus2AndOneLine)
{
    struct Bad {
        std::vector<std::string> Args;
        std::string Fragment;
    };
    // The listing host is tried both as a separate argument and behind an equals sign, where port
    // 0 is refused. /dev/null exists but is no folder, which also counts as a bad command line.
    const Bad cases[] = {
        {{"--no-such-option"}, "unknown option: --no-such-option"},
        {{"--listing-host", "bad host"}, "bad value for --listing-host"},
        {{"--listing-host=example.jp:0"}, "bad value for --listing-host"},
        {{"--export", "csv"}, "unknown format for --export"},
        {{"--import"}, "--import"},
        {{"stray"}, "unexpected argument: stray"},
        {{"--data-dir", "/dev/null"}, "--data-dir"},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.Args.front());
        // Had a window opened, the data folder would hold a database file.
        const Result r = run(c.Args, {{"XDG_DATA_HOME", path("xdg")}});
        EXPECT_EQ(r.Status, 2) << r;
        EXPECT_TRUE(r.Out.empty()) << r;
        EXPECT_NE(r.Err.find(c.Fragment), std::string::npos) << r;
        // With an empty Err both sides would be npos and this would pass; the fragment check
        // before it is what fails then.
        EXPECT_EQ(r.Err.find('\n'), r.Err.size() - 1) << "one line: " << r;
        EXPECT_FALSE(std::filesystem::exists(dir_.path() / "xdg" / "Pemvik" / "Pemvik.mdb"));
    }
}

TEST_F(Program, HelpFollowsTheLocaleAndVersionNamesTheProgram)
{
    // LC_ALL and LC_MESSAGES take precedence over LANG, and environment() sets LC_ALL by default,
    // so both have to be removed for LANG to decide.
    const Result ja = run({"--help"}, {{"LC_ALL", std::nullopt}, {"LC_MESSAGES", std::nullopt}, {"LANG", "ja_JP.UTF-8"}});
    EXPECT_EQ(ja.Status, 0) << ja;
    EXPECT_NE(ja.Out.find("使い方: pemvik"), std::string::npos) << ja;
    // The reverse: LC_ALL is set and must win over a Japanese LANG.
    const Result en = run({"--help"}, {{"LC_ALL", "en_US.UTF-8"}, {"LANG", "ja_JP.UTF-8"}});
    EXPECT_NE(en.Out.find("Usage: pemvik"), std::string::npos) << en;
    const Result version = run({"--version"});
    EXPECT_EQ(version.Status, 0) << version;
    // rfind() with position 0 can match at the very start and nowhere else, so this tests a
    // prefix.
    EXPECT_EQ(version.Out.rfind("pemvik ", 0), 0u) << version;
}

TEST_F(Program, DataDirBeatsTheXdgFolderForImportAndExport)
{
    const std::string backup = path("backup.json");
    // The names are JSON escapes here, while the export below is compared with the UTF-8 bytes, so
    // the decoding is covered too.
    testsupport::writeFile(backup, R"({"format":"pemvik-stations","version":1,"stations":[
{"kind":"terrestrial","region":"013","name":"\uff2e\uff28\uff2b\u7dcf\u5408","channel":27},
{"kind":"bs","name":"BS \u65e5\u30c6\u30ec","channel":141}
]})");
    const Env xdg = {{"XDG_DATA_HOME", path("xdg")}, {"LC_ALL", "ja_JP.UTF-8"}};

    const Result imported = run({"--import", backup}, xdg);
    EXPECT_EQ(imported.Status, 0) << imported;
    EXPECT_EQ(imported.Out, "2 件追加, 0 件は登録済み\n") << imported;
    EXPECT_TRUE(std::filesystem::exists(dir_.path() / "xdg" / "Pemvik" / "Pemvik.mdb"));

    const Result fromXdg = run({"--export", "tsv"}, xdg);
    EXPECT_EQ(fromXdg.Status, 0) << fromXdg;
    // The two tabs after 013 enclose an empty region_name, since the import gave none.
    EXPECT_NE(fromXdg.Out.find("terrestrial\t013\t\t\xEF\xBC\xAE\xEF\xBC\xA8\xEF\xBC\xAB\xE7\xB7\x8F\xE5\x90\x88\t27\n"),
              std::string::npos)
        << fromXdg;

    // The option wins: a new, empty folder, and the XDG one is not read.
    // Export only reads: no database there yet makes an empty list, no file.
    const Result fromOption = run({"--data-dir", path("elsewhere"), "--export", "tsv"}, xdg);
    EXPECT_EQ(fromOption.Status, 0) << fromOption;
    EXPECT_EQ(fromOption.Out, "kind\tregion\tregion_name\tname\tchannel\n") << fromOption;
    EXPECT_FALSE(std::filesystem::exists(dir_.path() / "elsewhere" / "Pemvik.mdb"));

    // Two stations added, although the XDG database holds the same two: the import compares with
    // the chosen folder alone.
    const Result again = run({"--data-dir", path("elsewhere"), "--import", backup}, xdg);
    EXPECT_EQ(again.Out, "2 件追加, 0 件は登録済み\n") << again;
    // The option now comes after --import and has to work just the same. Stations already there
    // are counted, not stored twice.
    const Result twice = run({"--import", backup, "--data-dir", path("elsewhere")}, xdg);
    EXPECT_EQ(twice.Out, "0 件追加, 2 件は登録済み\n") << twice;

    const Result toFile = run({"--data-dir", path("elsewhere"), "--export", "xmltv", path("channels.xml")}, xdg);
    EXPECT_EQ(toFile.Status, 0) << toFile;
    EXPECT_TRUE(toFile.Out.empty()) << toFile;
    // The id is put together from channel 141 and kind bs of the second station.
    EXPECT_NE(testsupport::readFile(dir_.path() / "channels.xml").find("id=\"141.bs.pemvik\""), std::string::npos);
}

// The bad station stands between two good ones, so storing those before it or skipping over it
// would both show up in the export.
TEST_F(Program, AnImportFileWithOneBadLineStoresNothing)
{
    const std::string bad = path("bad.json");
    testsupport::writeFile(bad, R"({"format":"pemvik-stations","version":1,"stations":[
{"kind":"terrestrial","name":"one","channel":1},
{"kind":"terrestrial","name":"two","channel":"2"},
{"kind":"terrestrial","name":"three","channel":3}
]})");
    const Result r = run({"--data-dir", path("data"), "--import", bad});
    EXPECT_EQ(r.Status, 1) << r;
    EXPECT_NE(r.Err.find("line 3 stations[1].channel"), std::string::npos) << r;
    const Result listed = run({"--data-dir", path("data"), "--export", "json"});
    // The closing bracket directly after the line break means an empty list.
    EXPECT_NE(listed.Out.find("\"stations\":[\n]}"), std::string::npos) << listed;
}

// The window asks the listing site for the regions as soon as it starts with
// an empty data folder; whichever host receives that request is the one used.
TEST_F(Program, ListingHostOptionBeatsTheVariable)
{
    testsupport::DemoSite site;
    ASSERT_TRUE(site.ok());
    struct HostCase {
        const char* Label;
        std::string Variable;
        std::optional<std::string> Option;
    };
    // In the second case the variable leads to a dead end, so a request at the demo site can have
    // come through the option alone.
    const HostCase cases[] = {
        {"the variable alone is used", site.host(), std::nullopt},
        // Port 1 on loopback: nothing listens, the variable would lead nowhere.
        {"the option beats the variable", "127.0.0.1:1", site.host()},
    };
    for (const HostCase& c : cases) {
        SCOPED_TRACE(c.Label);
        // Comes before the program starts, so that the wait below is about this run's requests.
        site.reset();
        // A folder of its own per case, as the request for the regions depends on the data folder
        // being empty.
        std::vector<std::string> args = {"--data-dir", path(c.Label)};
        if (c.Option) {
            args.push_back("--listing-host");
            args.push_back(*c.Option);
        }
        // run() would not do here: finish() reports a program that stays open as a failure.
        QProcess p;
        p.setProcessEnvironment(environment({{"PEMVIK_LISTING_HOST", c.Variable}}));
        p.start(QStringLiteral(PEMVIK_PROGRAM), arguments(args));
        ASSERT_TRUE(p.waitForStarted()) << p.errorString().toStdString();
        const bool asked = testsupport::pumpUntil([&] { return site.requests() > 0; }, std::chrono::seconds(60));
        // The window does not end by itself. Waiting after the kill also lets standard error be
        // read in full for the message.
        p.kill();
        p.waitForFinished();
        EXPECT_TRUE(asked) << "the demo site was never asked; stderr: " << p.readAllStandardError().toStdString();
    }
}

}  // namespace
