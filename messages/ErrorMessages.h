#pragma once
// The window's error texts, built in one place from an error kind and the
// facts (file, host, port, status), in Japanese: what failed, where, and what
// the user can do; the library's own words follow as a detail line. Pure
// functions: the same kind always reads the same.

#include "platform/core/AnsiStrings.h"
#include "platform/core/Exceptions.h"

#include <exception>

// One error for the user, in code page 932.
struct TErrorText {
    AnsiString Text;    // what failed, where, and what the user can do; several lines
    AnsiString Detail;  // the library's own words, unchanged; may be empty
    // Text, then "詳細: " and Detail as the last line (when there is one).
    AnsiString Message() const;
};

// ---- Database

struct TDatabaseErrorFacts {
    TDatabaseFault Fault = TDatabaseFault::Other;
    TDatabaseTask Task = TDatabaseTask::Unknown;
    AnsiString Path;    // the database file
    AnsiString Detail;  // the library's own words
};

// The facts of Error; Task stands in when the error does not say its own.
TDatabaseErrorFacts DatabaseErrorFacts(const EDatabaseError& Error, TDatabaseTask Task);
TErrorText DatabaseErrorText(const TDatabaseErrorFacts& Facts);

// The message for an error met while storing a change: a database error by
// its kind, anything else in its own words.
AnsiString StoringErrorMessage(const std::exception& Error);

// ---- Network

enum class TNetworkFault : unsigned char {
    Other,
    Refused,      // the server refused the connection
    NoAnswer,     // no answer in time, or a close before any byte
    Cut,          // the answer broke off (short body, reset)
    NotFound,     // the host name is not known
    Unreachable,  // no route to the host
    BadHost,      // the listing host setting is no valid host and port
    PageFormat,   // the page lacks the markers the lists are cut at
    HttpStatus,   // the server answered with a status other than 2xx
    TooLarge,     // the answer grew past the size limit
    Redirect,     // a redirect loop, too many redirects, or one that is not followed
    AuthRefused,  // a challenge that could not be answered
    Lookup,       // the host lookup itself failed (no name server answer, a refusal...)
};

struct TNetworkErrorFacts {
    TNetworkFault Fault = TNetworkFault::Other;
    AnsiString Host;    // as set, shown with its control bytes made visible
    int Port = 0;       // 0: not shown
    int Status = 0;     // HttpStatus only
    AnsiString Detail;  // the client's own words (system error text, status line...)
};

// The HTTP client's codes are read into these facts by net/NetworkFault.h.
TErrorText NetworkErrorText(const TNetworkErrorFacts& Facts);
