// Start-up benchmark: time from the program's start to the window shown with
// all four lists (regions, BS digital, CS, E2) loaded from the demo listing
// site, and the peak memory of the process, with 0 and with 100,000 stored
// channels. Each run is a fresh process; the figures are medians.
//
//   pemvik_app_bench_StartupBench [runs]

#include "app/FormLindoraUnit.h"
#include "app/FrameConfigAreaUnit.h"
#include "app/FrameConfigBroadcastBsCsUnit.h"
#include "app/FrameConfigTvUnit.h"
#include "db/DBTvBroadcast.h"
#include "db/DMUnit.h"
#include "platform/async/SocketLibrary.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/ComCtrls.h"

#include <QApplication>
#include <QCoreApplication>
#include <QProcess>
#include <QStringList>

#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

bool shown(TTabSheet* Page)
{
    return Page->PageControl()->ActivePage() == Page;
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

// Child: starts the program and reports "<milliseconds> <peak KiB> <channels>".
int measure(int argc, char** argv)
{
    const auto start = Clock::now();
    TSocketLibrary sockets;
    TApplication app(argc, argv);
    auto* form = new TFormLindora(nullptr);
    form->Show();
    TFrameConfigTv* f = form->ConfigFrame;
    const auto loaded = [&] {
        return shown(f->FrameArea->TSList) && shown(f->FrameBS->TSList) && shown(f->FrameCS->TSList) &&
               shown(f->FrameE2->TSList);
    };
    while (!loaded())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    const int channels = DM->TvBroadcastItems()->Count();
    delete form;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%.1f %ld %d\n", ms, usage.ru_maxrss, channels);
    return 0;
}

struct Result {
    double ms;
    long kib;
    int channels;
};

Result runChild(const QString& self, const QString& dataHome, long channels, const QString& host)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    env.insert(QStringLiteral("PEMVIK_LISTING_HOST"), host);
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The database is rebuilt for every run, so each start finds the same file.
    fs::remove_all(fs::path(dataHome.toStdString()) / "Pemvik");
    p.start(self, {QStringLiteral("--prepare"), QString::number(channels)});
    p.waitForFinished(-1);
    p.start(self, {QStringLiteral("--measure")});
    p.waitForFinished(-1);
    Result r{};
    if (std::sscanf(p.readAllStandardOutput().constData(), "%lf %ld %d", &r.ms, &r.kib, &r.channels) != 3)
        std::fprintf(stderr, "a run failed\n");
    return r;
}

template <class T>
T median(std::vector<T> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && std::string(argv[1]) == "--prepare")
        return prepare(std::atol(argv[2]));
    if (argc >= 2 && std::string(argv[1]) == "--measure")
        return measure(argc, argv);

    QCoreApplication app(argc, argv);
    const int runs = argc >= 2 ? std::max(1, std::atoi(argv[1])) : 5;
    QProcess site;
    site.start(QStringLiteral("python3"),
               {QStringLiteral(PEMVIK_SOURCE_DIR "/tools/demosite/demosite.py"), QStringLiteral("--port"),
                QStringLiteral("0"), QStringLiteral("--exit-on-eof")});
    QByteArray line;
    while (!line.contains('\n') && site.waitForReadyRead(15000))
        line += site.readAllStandardOutput();
    const QString host = QStringLiteral("127.0.0.1:") + QString::fromLatin1(line).trimmed();
    const fs::path home = fs::temp_directory_path() / ("pemvik-bench-" + std::to_string(::getpid()));
    fs::create_directories(home);

    std::printf("%-18s %12s %14s %9s\n", "stored channels", "start (ms)", "peak (MiB)", "loaded");
    std::vector<Result> medians;
    for (long channels : {0L, 100000L}) {
        std::vector<double> ms;
        std::vector<long> kib;
        int loaded = 0;
        for (int i = 0; i < runs; ++i) {
            const Result r = runChild(QCoreApplication::applicationFilePath(), QString::fromStdString(home.string()),
                                      channels, host);
            ms.push_back(r.ms);
            kib.push_back(r.kib);
            loaded = r.channels;
        }
        medians.push_back({median(ms), median(kib), loaded});
        std::printf("%-18ld %12.1f %14.1f %9d\n", channels, medians.back().ms, medians.back().kib / 1024.0, loaded);
    }
    std::printf("ratio 100,000 : 0   time %.2f   peak memory %.2f\n", medians[1].ms / medians[0].ms,
                static_cast<double>(medians[1].kib) / static_cast<double>(medians[0].kib));
    fs::remove_all(home);
    site.closeWriteChannel();
    site.waitForFinished(5000);
    return 0;
}
