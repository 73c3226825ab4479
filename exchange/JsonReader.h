#pragma once
// Reads a JSON export (JsonWriter.h) back into station records. The whole
// file is checked before anything is returned, so a file with one bad station
// gives no stations at all.
//
// Needed in each station: "name", "channel", and "mode" (or, in a file
// written by hand, "kind"). The other members default to an empty text,
// false, 0, and -1 for "channelEx". "regionName" is for readers only and is
// not read back; a "...Bytes" member, when present, gives the exact stored
// bytes of its text and wins over the text.

#include "platform/core/AnsiStrings.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TDBTvBroadcastItem;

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

struct TStationsRead {
    std::vector<std::unique_ptr<TDBTvBroadcastItem>> Stations;
    bool Ok = false;
    TImportError Error;  // when !Ok
};

TStationsRead ReadStationsJson(std::string_view Bytes);

// One line for the user, in the language of the messages.
std::string DescribeImportError(const TImportError& Error);
