#pragma once
// Where the listing site is: one setting shared by every retriever, the
// environment variable PEMVIK_LISTING_HOST written "host" or "host:port".

#include "platform/core/AnsiStrings.h"

#include <optional>
#include <string_view>

class TWinSockVHttpClient;

// Host name of the listing site when the setting is absent or empty.
inline constexpr std::string_view kDefaultListingHost = "www.ontvjapan.com";
inline constexpr const char* kListingHostVariable = "PEMVIK_LISTING_HOST";

struct TListingHost {
    AnsiString Host;
    std::optional<int> Port;  // none: the client's own port stands
};

// Reads "host" or "host:port". Blanks around the value are ignored; a port
// must be 1 to 65535 in decimal. A value whose part after the last colon is
// no such port, or that has nothing before that colon, is taken whole as the
// host name, so that the download fails visibly instead of going somewhere
// nobody asked for.
TListingHost ParseListingHost(std::string_view Setting);
// The current setting, or the built-in host when it is absent or empty.
TListingHost ListingHost();
// Points Client at the listing site: its Host, and its Port when the setting names one.
void ApplyListingHost(TWinSockVHttpClient& Client);
