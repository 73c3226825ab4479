#pragma once
// The terminal's words for the command line, in the language of the messages
// (MessageLanguage.h): the help, and one line for each way a command line is
// wrong.

#include <string>
#include <string_view>

enum class TUsageFault {
    UnknownOption,     // Fact: the option as given ("-x", "--colour")
    BadCommandLine,    // Fact: the parser's own words
    BadListingHost,    // Fact: why the value is refused (SettingMessages.h)
    EmptyDataDir,
    ExportWithImport,
    ExtraArgument,     // Fact: the argument
    UnknownFormat,     // Fact: the format name as given
    EmptyExportFile,
    EmptyImportFile,
};

// The help, ending with a line break.
std::string HelpText();

// One line: what is wrong, with Fact's control bytes shown as \xNN, and where
// the usage is shown.
std::string UsageErrorText(TUsageFault Fault, std::string_view Fact = {});

// The --data-dir folder cannot be used; Why: the system's words.
std::string DataFolderErrorText(std::string_view Folder, std::string_view Why);

// The window's library (Path) cannot be loaded; Why: the loader's words.
std::string WindowLibraryErrorText(std::string_view Path, std::string_view Why);

// A second start of the window found one open on Folder: Raised when that
// window answered that it came to the front.
std::string AlreadyOpenText(bool Raised, std::string_view Folder);
