// The program side of the start-up benchmarks: what the program's main does
// to show its window (same libraries, same RunProgram), with the "shown" mark
// of its floor (ShownMarker.h).
//
//   pemvik_app_bench_StartupProgram --shown
//       Quits once the first paint of the window is done.
//   pemvik_app_bench_StartupProgram --settled
//       Runs on until every list of the listing site that the window
//       downloads at start (regions, BS, CS, E2) shows, or its error page,
//       so that everything a first start stores is stored; then quits.
// Either way it writes "shown" at the first paint and, at the end, its peak
// resident memory as "hwm KiB". The listing site and the data folder come
// from the environment (PEMVIK_LISTING_HOST, XDG_DATA_HOME, XDG_CACHE_HOME).

#include "app/FormLindoraUnit.h"
#include "app/FrameConfigAreaUnit.h"
#include "app/FrameConfigStationsUnit.h"
#include "app/FrameConfigTvUnit.h"
#include "app/Program.h"
#include "app/bench/tool/ShownMarker.h"
#include "platform/async/SocketLibrary.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/ComCtrls.h"

#include <QApplication>

namespace {

bool onPage(TTabSheet* A, TTabSheet* B)
{
    TPageControl* pages = A->PageControl();
    return pages && (pages->ActivePage() == A || pages->ActivePage() == B);
}

// True once every downloaded list shows, or its error page.
bool settled()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* form = dynamic_cast<TFormLindora*>(w);
        if (!form || !form->ConfigFrame)
            continue;
        TFrameConfigTv* tv = form->ConfigFrame;
        TFrameConfigStations* satellites[] = {tv->FrameBS, tv->FrameCS, tv->FrameE2};
        if (!onPage(tv->FrameArea->TSList, tv->FrameArea->TSError))
            return false;
        for (TFrameConfigStations* f : satellites)
            if (!onPage(f->TSList, f->TSError))
                return false;
        return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    const bool settle = argc >= 2 && std::strcmp(argv[1], "--settled") == 0;
    TSocketLibrary sockets;
    TApplication application(argc, argv);
    application.Title = "Pemvik";
    QTimer poll;
    ShownMarker marker([&] {
        if (!settle) {
            QCoreApplication::quit();
            return;
        }
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (settled())
                QCoreApplication::quit();
        });
        poll.start(5);
    });
    qApp->installEventFilter(&marker);
    const int status = RunProgram(application);
    std::printf("hwm %ld\n", PeakResidentKiB());
    return status;
}
