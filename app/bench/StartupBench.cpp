// Start-up benchmark: the time from just before a process is created until
// its window is shown (painted once), measured by this parent, for the
// program and for its floor: a minimal Qt Widgets program that shows one
// window of the program's size with Japanese text. Each side is a program of
// its own (tool/StartupProgram.cpp, tool/StartupFloor.cpp) and writes the
// same "shown" mark (tool/ShownMarker.h). scripts/bench.sh runs the two in
// turn, one fresh process per side and round, on each platform.
//
//   StartupBench --once program|program-listed|floor|floor-text CHANNELS --site HOST
//       Prepares a data folder as a user has it after a first start (the
//       program started once against HOST until its lists showed, then
//       CHANNELS stored channels added; not timed), then starts the side as
//       a new process on the platform that QT_QPA_PLATFORM names (offscreen
//       when unset; xcb needs DISPLAY) and prints the milliseconds until it
//       reports its window shown (program-listed: showing its stored
//       list, which for a long one comes after the first paint;
//       floor-text: the floor showing the characters the program's window
//       showed at that first start, as in --memory).
//   StartupBench --memory program|floor --site HOST
//       After such a first start, the peak resident memory (VmHWM, KiB) of
//       the program showing the site's lists, or of the floor once shown
//       with the characters the program showed at that first start (each
//       glyph drawn maps its part of the font: the same text is the same
//       work).
//   StartupBench --syncs --site HOST
//       A first start in empty folders under strace: prints the fsync and
//       fdatasync calls, "all Pemvik.mdb kept other" (Pemvik.mdb: the file,
//       its journal and its folder; kept: the kept lists in the cache folder;
//       other: the window's settings and anything else, named on stderr).
//
// "--prepare CHANNELS" is this program's own child.

#include "db/DBTvBroadcast.h"
#include "db/DMUnit.h"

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
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Child: adds Count channels to the database under XDG_DATA_HOME.
int prepare(long Count)
{
    if (Count <= 0)
        return 0;
    {
        TDM dm;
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

// A program built beside this one.
std::string sibling(const char* Name)
{
    return (fs::path(selfPath()).parent_path() / Name).string();
}

std::string sideProgram(const std::string& Side)
{
    return sibling(Side.rfind("floor", 0) == 0 ? "pemvik_app_bench_StartupFloor" : "pemvik_app_bench_StartupProgram");
}

// Runs Argv (a path, or a name looked up in PATH) and waits; true when it exits with 0.
bool runWait(const std::vector<std::string>& Argv, const char* Stdout = nullptr)
{
    std::vector<char*> argv;
    for (const std::string& a : Argv)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, Stdout ? Stdout : "/dev/null",
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Runs Program Mode as a new process; from before its creation, the
// milliseconds until it writes "shown" (< 0 on failure), and its last
// "hwm KiB" line into Hwm.
double timeShown(const std::string& Program, const std::string& Mode, long* Hwm = nullptr,
                 const std::string& Text = {})
{
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    std::vector<char*> argv{const_cast<char*>(Program.c_str()), const_cast<char*>(Mode.c_str())};
    if (!Text.empty())
        argv.insert(argv.end(), {const_cast<char*>("--text"), const_cast<char*>(Text.c_str())});
    argv.push_back(nullptr);
    pid_t pid = 0;
    const auto start = Clock::now();
    const int spawned = posix_spawn(&pid, Program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
        ::close(out[0]);
        return -1;
    }
    std::string seen;
    double ms = -1;
    pollfd p{out[0], POLLIN, 0};
    bool ended = false;
    while (::poll(&p, 1, 120000) > 0) {
        char buffer[256];
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n <= 0) {
            ended = n == 0;
            break;
        }
        seen.append(buffer, static_cast<std::size_t>(n));
        if (ms < 0 && seen.find("shown\n") != std::string::npos)
            ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
    ::close(out[0]);
    if (!ended)  // silent for two minutes
        ::kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    const auto at = seen.rfind("hwm ");
    if (Hwm)
        *Hwm = at == std::string::npos ? 0 : std::atol(seen.c_str() + at + 4);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ms : -1;
}

// Fresh data and cache folders for one measurement, removed again.
class Folders {
public:
    explicit Folders(const std::string& Host)
        : home_(fs::temp_directory_path() / ("pemvik-startup-" + std::to_string(::getpid())))
    {
        fs::remove_all(home_);
        fs::create_directories(home_ / "data");
        fs::create_directories(home_ / "cache");
        fs::create_directories(home_ / "config");
        ::setenv("XDG_DATA_HOME", (home_ / "data").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (home_ / "cache").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home_ / "config").c_str(), 1);
        ::setenv("PEMVIK_LISTING_HOST", Host.c_str(), 1);
        if (!std::getenv("QT_QPA_PLATFORM"))
            ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    ~Folders() { fs::remove_all(home_); }
    const fs::path& Home() const { return home_; }
    fs::path ShownText() const { return home_ / "shown.txt"; }

    // A first start, then Channels more stored; untimed. The characters its
    // window showed go to ShownText().
    bool FirstStart(long Channels)
    {
        return timeShown(sideProgram("program"), "--settled", nullptr, ShownText().string()) >= 0 &&
               runWait({selfPath(), "--prepare", std::to_string(Channels)});
    }

private:
    fs::path home_;
};

// One timed start of Side with Channels stored; returns ms (< 0 on failure).
double once(const std::string& Side, long Channels, const std::string& Host)
{
    Folders folders(Host);
    if (!folders.FirstStart(Channels))
        return -1;
    // What the first start leaves going (the X server taking its window down, the files it
    // wrote on their way to the disk) is over before the timed start: else both sides pay
    // it, tens of milliseconds under Xvfb, and the ratio shrinks towards 1.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    return timeShown(sideProgram(Side), Side == "program-listed" ? "--listed" : "--shown", nullptr,
                     Side == "floor-text" ? folders.ShownText().string() : std::string());
}

// Peak resident memory of Side in KiB (the program showing the site's lists); < 0 on failure.
double memory(const std::string& Side, const std::string& Host)
{
    Folders folders(Host);
    if (!folders.FirstStart(0))
        return -1;
    long hwm = 0;
    const bool floor = Side == "floor";
    if (timeShown(sideProgram(Side), floor ? "--shown" : "--settled", &hwm,
                  floor ? folders.ShownText().string() : std::string()) < 0 ||
        hwm <= 0)
        return -1;
    return static_cast<double>(hwm);
}

// The disk syncs of a first start: all, on Pemvik.mdb, on the kept lists, on others.
bool syncs(const std::string& Host)
{
    Folders folders(Host);
    const fs::path log = folders.Home() / "strace.log";
    if (!runWait({"strace", "-f", "-y", "-qq", "-e", "trace=fsync,fdatasync", "-o", log.string(),
                  sideProgram("program"), "--settled"}))
        return false;
    std::ifstream in(log);
    std::string line;
    int all = 0, mdb = 0, kept = 0;
    std::map<std::string, int> other;
    while (std::getline(in, line)) {
        if (line.find("fsync(") == std::string::npos && line.find("fdatasync(") == std::string::npos)
            continue;
        ++all;
        const auto open = line.find('<');
        const std::string file = open == std::string::npos ? "?" : line.substr(open + 1, line.find('>', open) - open - 1);
        // The file, its journal, and the folder that holds them (synced when a journal comes and goes).
        if (file.find("/Pemvik.mdb") != std::string::npos || file == (folders.Home() / "data" / "Pemvik").string())
            ++mdb;
        else if (file.find(folders.Home().string() + "/cache") == 0)
            ++kept;
        else
            ++other[file];
    }
    std::printf("%d %d %d %d\n", all, mdb, kept, all - mdb - kept);
    for (const auto& [file, n] : other)
        std::fprintf(stderr, "other: %d on %s\n", n, file.c_str());
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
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
    if (argc == 5 && std::strcmp(argv[1], "--memory") == 0 && std::strcmp(argv[3], "--site") == 0) {
        const double kib = memory(argv[2], argv[4]);
        if (kib < 0) {
            std::fprintf(stderr, "the %s did not show its window\n", argv[2]);
            return 1;
        }
        std::printf("%.0f\n", kib);
        return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "--syncs") == 0 && std::strcmp(argv[2], "--site") == 0)
        return syncs(argv[3]) ? 0 : 1;

    std::fprintf(stderr,
                 "usage: %s --once program|program-listed|floor|floor-text CHANNELS --site HOST"
                 " | --memory program|floor --site HOST | --syncs --site HOST  (scripts/bench.sh runs it)\n",
                 argv[0]);
    return 2;
}
