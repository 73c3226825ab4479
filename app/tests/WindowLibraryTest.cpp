// Which libraries each run of the built program loads: the command-line runs
// stay on Qt Core and SQLite, and only a window loads the window library with
// the widgets behind it; a program without its window library still answers
// on the command line and says why it shows no window.

#include "app/WindowRun.h"
#include "cmdline/tests/ProgramRun.h"
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

#include <dlfcn.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using programrun::Result;

Result run(const std::string& Program, const std::vector<std::string>& Args, bool ListLoads = false)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    // The dynamic loader names on standard error every file it loads.
    if (ListLoads)
        env.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
    QStringList args;
    for (const std::string& a : Args)
        args << QString::fromStdString(a);
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QString::fromStdString(Program), args);
    return programrun::finish(p, 120000, args.join(QLatin1Char(' ')).toStdString());
}

bool loaded(const Result& R, const std::string& Library)
{
    return R.Err.find("file=" + Library) != std::string::npos || R.Err.find("/" + Library) != std::string::npos;
}

using WindowLibrary = programrun::ProgramTest;

TEST_F(WindowLibrary, CommandLineRunsLoadNeitherTheWidgetsNorTheNetwork)
{
    const std::string data = path("data");
    const std::string exported = path("stations.json");
    const std::vector<std::vector<std::string>> runs = {
        {"--version"},
        {"--help"},
        {"--data-dir", data, "--export", "json", exported},
        {"--data-dir", data, "--import", exported},
        {"--listing-host", "bad host"},
    };
    for (const std::vector<std::string>& args : runs) {
        SCOPED_TRACE(args.back());
        const Result r = run(PEMVIK_PROGRAM, args, true);
        EXPECT_NE(r.Status, -1) << r;
        // The listing is real: Qt Core is named as every run loads it.
        EXPECT_TRUE(loaded(r, "libQt6Core.so")) << r;
        for (const char* library : {"libQt6Gui.so", "libQt6Widgets.so", "libcares.so", kWindowLibraryFile})
            EXPECT_FALSE(loaded(r, library)) << library << " loaded by: " << r;
    }
}

TEST_F(WindowLibrary, OnlyTheWindowEntryIsExported)
{
    void* library = dlopen(PEMVIK_WINDOW_LIBRARY, RTLD_LAZY | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    EXPECT_NE(dlsym(library, kWindowRunEntry), nullptr);
    // Functions of the static libraries it takes in stay its own: GetDataFolder()
    // and RunProgram(TApplication&, TSingleWindow*).
    for (const char* symbol : {"_Z13GetDataFolderB5cxx11v", "_Z10RunProgramR12TApplicationP13TSingleWindow"})
        EXPECT_EQ(dlsym(library, symbol), nullptr) << symbol;
    dlclose(library);
}

// A copy of the program in a folder of its own: the window library it looks
// for beside itself is missing, or is no library.
TEST_F(WindowLibrary, WithoutItsWindowLibraryTheProgramSaysWhyAndEnds)
{
    struct Case {
        const char* Label;
        const char* Beside;  // what lies beside the program under the library's name; null: nothing
        std::vector<std::string> Args;
        int Status;
        const char* Fragment;  // in the one line on standard error; null: none
    };
    const std::string data = path("data");
    const Case cases[] = {
        {"no library, window", nullptr, {"--data-dir", data}, 1, "cannot load the window library"},
        {"not a library, window", "not an ELF file\n", {"--data-dir", data}, 1, "cannot load the window library"},
        {"no library, export", nullptr, {"--data-dir", data, "--export", "tsv"}, 0, nullptr},
        {"no library, bad option", nullptr, {"--no-such-option"}, 2, "unknown option"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        const std::filesystem::path folder = dir_.path() / c.Label;
        std::filesystem::create_directories(folder);
        const std::filesystem::path program = folder / "pemvik";
        std::filesystem::copy_file(PEMVIK_PROGRAM, program);
        if (c.Beside)
            testsupport::writeFile(folder / kWindowLibraryFile, c.Beside);
        const Result r = run(program.string(), c.Args);
        EXPECT_EQ(r.Status, c.Status) << r;
        if (c.Fragment) {
            EXPECT_EQ(r.Err.rfind(std::string("pemvik: ") + c.Fragment, 0), 0u) << r;
            EXPECT_EQ(r.Err.find('\n'), r.Err.size() - 1) << "one line: " << r;
        } else {
            EXPECT_TRUE(r.Err.empty()) << r;
        }
    }
    // No window was made: the data folder holds no database.
    EXPECT_FALSE(std::filesystem::exists(dir_.path() / "data" / "Pemvik.mdb"));
}

}  // namespace
