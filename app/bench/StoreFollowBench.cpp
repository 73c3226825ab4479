// The cost of following other programs' changes: the processor time an idle,
// shown window takes over a span, with the file checked every second against
// the same window with the timer stopped. The window's downloads fail at once
// (the listing site is port 1 on loopback), so that only the idle loop remains.
//
//   StoreFollowBench on|off SECONDS
//       Runs the window in this process on the platform QT_QPA_PLATFORM names
//       (offscreen when unset), lets it settle for two seconds, then prints
//       the milliseconds of processor time (user + system) spent over SECONDS.
//
// scripts/bench-store-follow.sh runs both sides in turn, pinned to one CPU.

#include "app/FormLindoraUnit.h"
#include "app/StoreFollower.h"
#include "platform/async/SocketLibrary.h"
#include "platform/widgets/Application.h"

#include <QTimer>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

double cpuMilliseconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3 || (std::strcmp(argv[1], "on") != 0 && std::strcmp(argv[1], "off") != 0)) {
        std::fprintf(stderr, "usage: %s on|off SECONDS\n", argv[0]);
        return 2;
    }
    const bool follow = std::strcmp(argv[1], "on") == 0;
    const int seconds = std::atoi(argv[2]);
    setenv("QT_QPA_PLATFORM", getenv("QT_QPA_PLATFORM") ? getenv("QT_QPA_PLATFORM") : "offscreen", 1);
    setenv("PEMVIK_LISTING_HOST", "127.0.0.1:1", 1);
    TSocketLibrary sockets;
    TApplication app(argc, argv);
    auto* form = new TFormLindora(nullptr);
    form->StoreFollower()->SetTimerRunning(follow);
    form->Show();
    double start = 0;
    QTimer::singleShot(2000, [&] { start = cpuMilliseconds(); });
    QTimer::singleShot(2000 + seconds * 1000, [&] {
        std::printf("%s %.1f\n", follow ? "on" : "off", cpuMilliseconds() - start);
        app.Terminate();
    });
    app.Run();
    delete form;
    return 0;
}
