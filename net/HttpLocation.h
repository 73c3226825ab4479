#pragma once
// Where a redirect leads: the Location value of a 3xx answer read against the
// request it answers. Only plain http on a valid host and port is followed.

#include "platform/core/AnsiStrings.h"

#include <string_view>

// One request's destination: the server and the path with its query, as sent
// on the request line (always starting with "/").
struct THttpTarget {
    AnsiString Host;
    int Port = 80;
    AnsiString PathAndQuery;
};

// Reads Location (absolute "http://host[:port]/path?query", scheme-relative
// "//host/...", or relative to Base: "/path", "?query", "name", "../name")
// into Result. A fragment is dropped and dot segments are resolved. False, and
// Result untouched, for another scheme, a user name in it, a host that
// IsValidHostName refuses, a port outside 1-65535, or a whitespace or control
// byte anywhere (it would break the request line).
bool ResolveLocation(std::string_view Location, const THttpTarget& Base, THttpTarget& Result);
