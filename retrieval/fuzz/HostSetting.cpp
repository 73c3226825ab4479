// Arbitrary bytes as the listing host setting: the parser must never crash,
// must accept only what a request line and a Host header can carry safely,
// and must give back, for what it accepts, a setting that reads the same again.

#include "net/HostName.h"
#include "retrieval/ListingHost.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

bool isSafeHostByte(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '.';
}

void check(bool Holds)
{
    if (!Holds)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    const std::string_view text(reinterpret_cast<const char*>(Data), Size);
    const THostSetting setting = ParseHostSetting(text, "--listing-host");
    if (!setting.Ok()) {
        check(!setting.Error.empty());
        check(setting.Error.rfind("--listing-host", 0) == 0);
        // The message is one line of printable text whatever the input held.
        for (const char c : setting.Error)
            check(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
        return 0;
    }
    check(setting.Error.empty());
    const TListingHost& site = *setting.Site;
    check(!site.Host.empty() && site.Host.size() <= 253);
    check(IsValidHostName(site.Host));
    for (const char c : site.Host)
        check(isSafeHostByte(c));
    if (site.Port)
        check(IsValidPort(*site.Port));
    // The host and port are the whole input: nothing was trimmed or dropped.
    std::string again(site.Host);
    if (site.Port)
        again += ":" + std::to_string(*site.Port);
    const THostSetting reread = ParseHostSetting(again, "--listing-host");
    check(reread.Ok() && reread.Site->Host == site.Host && reread.Site->Port == site.Port);
    check(text.substr(0, site.Host.size()) == site.Host);
    check(text.size() == site.Host.size() || (site.Port && text[site.Host.size()] == ':'));
    return 0;
}
