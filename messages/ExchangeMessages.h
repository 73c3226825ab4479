#pragma once
// The terminal's words for export and import, in the language of the
// messages (MessageLanguage.h): why a file was refused, what failed, and the
// counts of an import.

#include <cstddef>
#include <string>

// Why an import file was refused.
enum class TImportProblem {
    Syntax,           // not JSON at all; Detail: the parser's words
    NotStationsFile,  // no "format":"pemvik-stations" object with a "stations" array
    Version,          // a version this program does not know
    NotObject,        // a station that is no object
    Missing,          // a needed member is absent
    WrongType,        // Detail: the type wanted ("text", "integer", "true/false")
    OutOfRange,       // a number that is no whole 32-bit number
    BadBase64,        // a "...Bytes" member that is not base64
    NotCp932,         // a text the station list cannot hold
    UnknownKind,      // a "kind" that names no kind
    TooLong,          // a text longer than its column; Detail: the column's size in characters
    HasNul,           // a text holding U+0000
    LoneSurrogate,    // a text holding half of a surrogate pair
};

// Where and why a file was refused. Line is 0 when not known, Field empty
// when the problem is not in one member ("stations[3].channel" otherwise).
struct TImportError {
    TImportProblem Problem = TImportProblem::Syntax;
    int Line = 0;
    std::string Field;
    std::string Detail;
};

// One line: where in the file, and why.
std::string DescribeImportError(const TImportError& Error);

enum class TExchangeFault {
    ReadStored,      // Detail: why the stored stations could not be read
    OpenDatabase,    // File: the database; Detail: why (FileFaultText)
    DatabaseTooLong, // File: the database, whose path is longer than the database can open
    WriteOutput,     // standard output refused the export; Detail (may be empty): why
    WriteFile,       // File, Detail: why; any earlier file is left as it was
    ReadFile,        // File, Detail: why; nothing was added
    ImportFailed,    // Detail: why storing failed; nothing was added
};

struct TExchangeErrorFacts {
    TExchangeFault Fault = TExchangeFault::ReadStored;
    std::string File;    // in the file system's encoding, as given
    std::string Detail;
};

// Why a file could not be read or written: a system error number.
std::string FileErrorText(int Errno);
// An import file that is a folder, a device, a pipe...
std::string NotRegularFileText();
// An import file over LimitMiB mebibytes.
std::string FileTooLargeText(std::size_t LimitMiB);

// One line, without the program's name.
std::string ExchangeErrorText(const TExchangeErrorFacts& Facts);

// File was refused, and nothing was added.
std::string ImportRefusedText(const std::string& File, const TImportError& Error);

// "n 件追加, m 件は登録済み".
std::string ImportCountsText(int Added, int AlreadyStored);
