#pragma once
// The program's command line, read into one plain result. Only parses: the
// caller hands each option to the part of the program that uses it.

#include "exchange/ExchangeRun.h"
#include "retrieval/ListingHost.h"

#include <QStringList>

#include <optional>
#include <string>
#include <string_view>

enum class TCommandAction {
    Window,   // the set-up window, as without options
    Help,     // Text: the help, in the language of the messages
    Version,  // Text: "pemvik <version>"
    Export,
    Import,
    Error,    // Text: one line saying what is wrong; the exit status is 2
};

struct TCommandLine {
    TCommandAction Action = TCommandAction::Window;
    std::string Text;
    // Checked by the same rule as the PEMVIK_LISTING_HOST setting.
    std::optional<TListingHost> ListingHost;
    // Absolute; the database file goes directly into it.
    std::optional<std::string> DataDir;
    TExportFormat Format = TExportFormat::Json;
    // Export: the file to write (empty: standard output). Import: the file to read.
    // In the file system's own encoding.
    std::string File;
};

// Arguments as QCoreApplication::arguments() gives them: the program first.
TCommandLine ParseCommandLine(const QStringList& Arguments);

// The arguments of main(), before any application object exists. Bytes that
// are no UTF-8 are kept, each as a lone surrogate U+DC80..U+DCFF, so that a
// path comes back whole through EncodeArgument.
QStringList CommandLineArguments(int argc, char** argv);
QString DecodeArgument(std::string_view Bytes);
std::string EncodeArgument(const QString& Text);

