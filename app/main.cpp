// Pemvik: the reception set-up screen of the TV programme guide.
// The window lives in a library of its own (WindowRun.h), loaded only when
// one is shown: the command-line runs load Qt Core and SQLite alone.

#include "app/WindowLibrary.h"
#include "cmdline/CommandLine.h"
#include "db/FolderLib.h"
#include "exchange/ExchangeRun.h"
#include "messages/CommandLineMessages.h"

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
    if (line.Action == TCommandAction::Export || line.Action == TCommandAction::Import) {
        // No window and no network: the core application only.
        QCoreApplication application(argc, argv);
        return line.Action == TCommandAction::Export ? RunExport(line.Format, line.File) : RunImport(line.File);
    }

    const TWindowLibrary window = LoadWindowLibrary();
    if (!window.Run) {
        std::fprintf(stderr, "pemvik: %s\n", WindowLibraryErrorText(window.Path, window.Error).c_str());
        return 1;
    }
    TWindowRunArguments start;
    start.Argc = &argc;
    start.Argv = argv;
    start.DataDir = line.DataDir ? line.DataDir->c_str() : nullptr;
    start.ListingHost = line.ListingHost ? line.ListingHost->Host.c_str() : nullptr;
    start.ListingPort = line.ListingHost && line.ListingHost->Port ? *line.ListingHost->Port : 0;
    return window.Run(&start);
}
