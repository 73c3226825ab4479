#include "app/WindowRun.h"

#include "app/Program.h"
#include "app/SingleWindow.h"
#include "db/FolderLib.h"
#include "messages/CommandLineMessages.h"
#include "platform/async/SocketLibrary.h"
#include "platform/widgets/Application.h"
#include "retrieval/ListingHost.h"

#include <cstdio>
#include <optional>

int PemvikRunWindow(const TWindowRunArguments* Start)
{
    // The program's copy of these settings is not this library's.
    if (Start->DataDir) {
        AnsiString why;
        if (!UseDataFolder(Start->DataDir, why)) {
            std::fprintf(stderr, "pemvik: %s\n", DataFolderErrorText(Start->DataDir, why).c_str());
            return 2;
        }
    }
    // Stronger than the environment variable for this run.
    if (Start->ListingHost) {
        TListingHost site{AnsiString(Start->ListingHost), std::nullopt};
        if (Start->ListingPort != 0)
            site.Port = Start->ListingPort;
        OverrideListingHost(site);
    }

    // One window per data folder, decided before any application object: a
    // later start only asks the open window to the front and ends.
    TSingleWindow single(GetDataFolder());
    const TSingleWindow::TClaim claim = single.Claim();
    if (claim == TSingleWindow::TClaim::Answered || claim == TSingleWindow::TClaim::Silent) {
        std::fprintf(stderr, "pemvik: %s\n", TSingleWindow::AlreadyOpenText(claim, GetDataFolder()).c_str());
        return 0;
    }

    // The sockets and lookup libraries come first and go last, around every window.
    TSocketLibrary sockets;
    TApplication application(*Start->Argc, Start->Argv);
    application.Title = "Pemvik";
    return RunProgram(application, &single);
}
