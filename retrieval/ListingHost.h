#pragma once
// Where the listing site is: one setting shared by every retriever, the
// environment variable PEMVIK_LISTING_HOST written "host" or "host:port".
// Every way of naming the listing host goes through ParseHostSetting, so that
// no text can ride on the setting into a request.

#include "platform/core/AnsiStrings.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Host name of the listing site when the setting is absent or empty.
inline constexpr std::string_view kDefaultListingHost = "www.ontvjapan.com";
inline constexpr const char* kListingHostVariable = "PEMVIK_LISTING_HOST";

// Largest answer the retrievers accept: the listing pages are far below 1 MiB,
// and a server that streams without end is cut here.
inline constexpr std::size_t kMaxListingPageSize = std::size_t{4} << 20;

// Only a 2xx answer of the listing site is a page; any other is a failed attempt.
constexpr bool IsSuccessStatus(int StatusCode)
{
    return StatusCode >= 200 && StatusCode <= 299;
}

struct TListingHost {
    AnsiString Host;
    std::optional<int> Port;  // none: the client's own port stands
};

// A host setting as read: the place it names, or why it is refused.
struct THostSetting {
    std::optional<TListingHost> Site;  // none when refused
    std::string Error;                 // when refused: a message for the user (UTF-8) naming the setting
    bool Ok() const { return Site.has_value(); }
};

// Reads Text as "HOST" or "HOST:PORT" for the setting called SettingName
// (e.g. "PEMVIK_LISTING_HOST" or "--listing-host", used in the message).
// HOST must be a valid host name or dotted IPv4 address (IsValidHostName),
// PORT 1 to 65535 in decimal. Anything else -- blanks, control bytes, an
// empty host or port, a second colon -- is refused, never trimmed or guessed.
THostSetting ParseHostSetting(std::string_view Text, std::string_view SettingName);

// ParseHostSetting for the environment variable.
THostSetting ParseListingHost(std::string_view Setting);

// The current setting: a host chosen with OverrideListingHost, else the
// environment variable, else (absent, empty or blanks only) the built-in host.
THostSetting ListingHost();

// Makes Site the listing site of this process, above the environment variable
// (for a command-line option, after ParseHostSetting accepted it); none undoes it.
void OverrideListingHost(std::optional<TListingHost> Site);
