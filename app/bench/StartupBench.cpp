// Start-up benchmark: the time from just before the program's process is
// created until its window is shown (painted once), measured by the parent,
// against the floor: a minimal Qt Widgets program that shows one window with
// Japanese text, started and timed the same way. scripts/bench.sh runs the
// two in turn, one fresh process per side and round, on each platform.
//
//   StartupBench --once program|floor CHANNELS --site HOST
//       Prepares a data folder as a user has it (XDG_DATA_HOME/Pemvik/Pemvik.mdb
//       holding CHANNELS stored channels; not timed), then starts the side as a
//       new process on the platform that QT_QPA_PLATFORM names (offscreen when
//       unset; xcb needs DISPLAY) and prints the milliseconds until it reports
//       its window shown. HOST is the listing site the program talks to.
//
// Both children are this program: "--run-program" does what the program's
// main does (same libraries, same RunProgram), "--run-floor" is the floor.
// Each writes "shown" on its standard output after the first paint of its
// first window has finished, then quits.

#include "app/Program.h"
#include "db/DBTvBroadcast.h"
#include "db/DMUnit.h"
#include "platform/async/SocketLibrary.h"
#include "platform/widgets/Application.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Writes the marker once the first window's first paint is done.
class ShownMarker : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (!done_ && Event->type() == QEvent::Paint && Watched->isWidgetType() &&
            static_cast<QWidget*>(Watched)->isWindow()) {
            done_ = true;
            // Queued: runs after this paint event has been handled.
            QTimer::singleShot(0, [] {
                std::fputs("shown\n", stdout);
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        }
        return false;
    }

private:
    bool done_ = false;
};

// Child: the program, as its main starts it.
int runProgram(int argc, char** argv)
{
    TSocketLibrary sockets;
    TApplication application(argc, argv);
    application.Title = "Pemvik";
    ShownMarker marker;
    qApp->installEventFilter(&marker);
    return RunProgram(application);
}

// Child: the floor, one window with Japanese text.
int runFloor(int argc, char** argv)
{
    QApplication app(argc, argv);
    ShownMarker marker;
    app.installEventFilter(&marker);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("地上波の受信設定：お住まいの地域を選んでください"), &window));
    window.resize(800, 600);
    window.show();
    return app.exec();
}

// Child: stores Count channels in a fresh database under XDG_DATA_HOME.
int prepare(long Count)
{
    {
        TDM dm;
        if (Count <= 0)
            return 0;  // the empty tables only
        DM = &dm;
        TDBTvBroadcastItem seed;
        seed.Name = "Seed";
        seed.ChannelEx = -1;
        seed.UseTvGuide = true;
        seed.GenreName = "BS";
        seed.AreaStr = "0010";
        dm.TvBroadcastItems()->Add(&seed);
        DM = nullptr;
    }
    const fs::path file = fs::path(std::getenv("XDG_DATA_HOME")) / "Pemvik" / "Pemvik.mdb";
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    // Copy the seed row with new keys, so that the rows are in the program's own format.
    std::vector<std::string> columns;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA table_info(TVChannel)", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
        columns.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
    sqlite3_finalize(st);
    std::string names, values;
    for (const std::string& c : columns) {
        names += (names.empty() ? "" : ", ") + c;
        values += (values.empty() ? "" : ", ") +
                  (c == "ChannelNo" ? std::string("n") : c == "Name" ? std::string("'Station ' || n") : c);
    }
    const std::string sql = "BEGIN; DELETE FROM TVChannel WHERE Name <> 'Seed';"
                            "WITH RECURSIVE seq(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM seq WHERE n < " +
                            std::to_string(Count - 1) + ") INSERT INTO TVChannel (" + names + ") SELECT " + values +
                            " FROM seq, (SELECT * FROM TVChannel WHERE Name = 'Seed'); COMMIT;";
    char* error = nullptr;
    const int rc = Count > 1 ? sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) : SQLITE_OK;
    if (rc != SQLITE_OK)
        std::fprintf(stderr, "prepare: %s\n", error ? error : "?");
    sqlite3_free(error);
    sqlite3_close(db);
    return rc == SQLITE_OK ? 0 : 1;
}

std::string selfPath()
{
    return fs::read_symlink("/proc/self/exe").string();
}

// Runs this program with Args and waits; true when it exits with 0.
bool runSelf(const std::vector<std::string>& Args)
{
    const std::string self = selfPath();
    std::vector<char*> argv{const_cast<char*>(self.c_str())};
    for (const std::string& a : Args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Milliseconds from before the child's creation until it writes "shown"; < 0 on failure.
double timeShown(const std::string& ChildMode)
{
    const std::string self = selfPath();
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    char* argv[] = {const_cast<char*>(self.c_str()), const_cast<char*>(ChildMode.c_str()), nullptr};
    pid_t pid = 0;
    const auto start = Clock::now();
    const int spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
        ::close(out[0]);
        return -1;
    }
    std::string seen;
    double ms = -1;
    pollfd p{out[0], POLLIN, 0};
    while (ms < 0 && ::poll(&p, 1, 120000) > 0) {
        char buffer[256];
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        seen.append(buffer, static_cast<std::size_t>(n));
        if (seen.find("shown\n") != std::string::npos)
            ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
    ::close(out[0]);
    if (ms < 0)
        ::kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    return ms;
}

// One timed start of Side with Channels stored; prints nothing, returns ms (< 0 on failure).
double once(const std::string& Side, long Channels, const std::string& Host)
{
    const fs::path home = fs::temp_directory_path() / ("pemvik-startup-" + std::to_string(::getpid()));
    fs::remove_all(home);
    fs::create_directories(home);
    ::setenv("XDG_DATA_HOME", home.c_str(), 1);
    ::setenv("PEMVIK_LISTING_HOST", Host.c_str(), 1);
    if (!std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    double ms = -1;
    if (runSelf({"--prepare", std::to_string(Channels)}))
        ms = timeShown(Side == "floor" ? "--run-floor" : "--run-program");
    fs::remove_all(home);
    return ms;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "--run-program") == 0)
        return runProgram(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "--run-floor") == 0)
        return runFloor(argc, argv);
    if (argc >= 3 && std::strcmp(argv[1], "--prepare") == 0)
        return prepare(std::atol(argv[2]));
    if (argc == 6 && std::strcmp(argv[1], "--once") == 0 && std::strcmp(argv[4], "--site") == 0) {
        const double ms = once(argv[2], std::atol(argv[3]), argv[5]);
        if (ms < 0) {
            std::fprintf(stderr, "the %s did not show its window\n", argv[2]);
            return 1;
        }
        std::printf("%.1f\n", ms);
        return 0;
    }

    std::fprintf(stderr, "usage: %s --once program|floor CHANNELS --site HOST  (scripts/bench.sh runs it)\n", argv[0]);
    return 2;
}
