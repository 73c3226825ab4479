// One window per data folder, between real program processes: a second
// start asks the open window to the front and ends, the command line still
// runs beside the window, and a window that was killed blocks no start.

#include "cmdline/tests/ProgramRun.h"
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

using programrun::Result;

class ProgramWindow : public ::testing::Test {
protected:
    ProgramWindow() { testsupport::ensureCoreApplication(); }
    ~ProgramWindow() override
    {
        for (auto& w : windows_) {
            w->kill();
            w->waitForFinished();
        }
    }

    QProcessEnvironment environment(const char* Language = "C.UTF-8") const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LC_ALL"), QString::fromLatin1(Language));
        // Port 1 on loopback: the window's downloads fail at once, nothing leaves the machine.
        env.insert(QStringLiteral("PEMVIK_LISTING_HOST"), QStringLiteral("127.0.0.1:1"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), QString::fromStdString(path("cache")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(path("config")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(path("runtime")));
        return env;
    }

    // Starts the window on the data folder and waits until it has read its
    // database, which it does only after it took the folder.
    QProcess* openWindow()
    {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(environment());
        p->start(QStringLiteral(PEMVIK_PROGRAM), {QStringLiteral("--data-dir"), QString::fromStdString(data())});
        EXPECT_TRUE(p->waitForStarted());
        const bool up = testsupport::pumpUntil([&] { return fs::exists(data() + "/Pemvik.mdb"); },
                                               std::chrono::seconds(60));
        EXPECT_TRUE(up) << "the window never opened its database";
        // The database is made after the folder is taken; give the socket a moment.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        windows_.push_back(std::move(p));
        return windows_.back().get();
    }

    Result run(const QStringList& Args, const char* Language = "C.UTF-8")
    {
        QProcess p;
        p.setProcessEnvironment(environment(Language));
        QStringList args{QStringLiteral("--data-dir"), QString::fromStdString(data())};
        p.start(QStringLiteral(PEMVIK_PROGRAM), args + Args);
        // A second window would stay open: that is the failure.
        return programrun::finish(p, 30000, Args.join(QLatin1Char(' ')).toStdString());
    }

    std::string path(const char* Name) const { return (dir_.path() / Name).string(); }
    std::string data() const { return path("data"); }

    testsupport::TempDir dir_;
    std::vector<std::unique_ptr<QProcess>> windows_;
};

TEST_F(ProgramWindow, ASecondStartBringsTheOpenWindowForwardAndEnds)
{
    fs::create_directories(path("runtime"));
    QProcess* first = openWindow();
    struct Case {
        const char* Language;
        std::string Line;
    };
    const Case cases[] = {
        {"C.UTF-8", "pemvik: a window is already open on this data folder; it was brought to the front: " + data() +
                        "/\n"},
        {"ja_JP.UTF-8",
         "pemvik: このデータフォルダのウィンドウはもう開いています。前面に出しました: " + data() + "/\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Language);
        const Result second = run({}, c.Language);
        EXPECT_EQ(second.Status, 0) << second;
        // "brought to the front" is said only once the first window answered
        // that it raised and activated itself.
        EXPECT_EQ(second.Err, c.Line) << second;
        EXPECT_EQ(first->state(), QProcess::Running);
    }

    // The command line is no window: it runs beside the open one.
    testsupport::writeFile(path("one.json"), R"({"format":"pemvik-stations","version":1,"stations":[
{"kind":"bs","name":"BS one","channel":101}
]})");
    const Result imported = run({QStringLiteral("--import"), QString::fromStdString(path("one.json"))});
    EXPECT_EQ(imported.Status, 0) << imported;
    EXPECT_EQ(imported.Out, "1 added, 0 already stored\n") << imported;
    const Result exported = run({QStringLiteral("--export"), QStringLiteral("tsv")});
    EXPECT_EQ(exported.Status, 0) << exported;
    EXPECT_NE(exported.Out.find("\tBS one\t101\n"), std::string::npos) << exported;
    EXPECT_EQ(first->state(), QProcess::Running);
}

TEST_F(ProgramWindow, AKilledWindowBlocksNoStart)
{
    fs::create_directories(path("runtime"));
    QProcess* killed = openWindow();
    killed->kill();  // SIGKILL: no chance to let go of anything
    killed->waitForFinished();

    // The next start opens its window: it is still running a while later...
    QProcess* next = openWindow();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    EXPECT_EQ(next->state(), QProcess::Running) << next->readAllStandardError().toStdString();
    // ...and it is the one that answers a later start.
    const Result later = run({});
    EXPECT_EQ(later.Status, 0) << later;
    EXPECT_NE(later.Err.find("brought to the front"), std::string::npos) << later;
}

}  // namespace
