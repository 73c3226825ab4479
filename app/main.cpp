// Pemvik: the reception set-up screen of the TV programme guide.

#include "app/Program.h"
#include "app/SingleWindow.h"
#include "cmdline/CommandLine.h"
#include "db/FolderLib.h"
#include "exchange/ExchangeRun.h"
#include "messages/CommandLineMessages.h"
#include "platform/async/SocketLibrary.h"
#include "platform/widgets/Application.h"
#include "retrieval/ListingHost.h"

#include <QCoreApplication>

#include <cstdio>
#include <string>

namespace {

int badCommandLine(const std::string& Text)
{
    std::fprintf(stderr, "pemvik: %s\n", Text.c_str());
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    // Read before any application object: a bad option must never open a window.
    const TCommandLine line = ParseCommandLine(CommandLineArguments(argc, argv));
    switch (line.Action) {
    case TCommandAction::Error:
        return badCommandLine(line.Text);
    case TCommandAction::Help:
    case TCommandAction::Version:
        std::fputs(line.Text.c_str(), stdout);
        if (line.Text.empty() || line.Text.back() != '\n')
            std::fputc('\n', stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    default:
        break;
    }

    if (line.DataDir) {
        AnsiString why;
        if (!UseDataFolder(*line.DataDir, why))
            return badCommandLine(DataFolderErrorText(*line.DataDir, why));
    }
    // Stronger than the environment variable for this run.
    if (line.ListingHost)
        OverrideListingHost(*line.ListingHost);

    if (line.Action == TCommandAction::Export || line.Action == TCommandAction::Import) {
        // No window and no network: the core application only.
        QCoreApplication application(argc, argv);
        return line.Action == TCommandAction::Export ? RunExport(line.Format, line.File) : RunImport(line.File);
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
    TApplication application(argc, argv);
    application.Title = "Pemvik";
    return RunProgram(application, &single);
}
