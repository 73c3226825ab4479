/*
 * Turns the text of a host setting into a site or a refusal message, and decides which source
 * counts: the override, then the environment variable, then the built-in host. The variable's text
 * goes through the parser on each call, while an override is returned as it was given.
 */
#include "retrieval/ListingHost.h"

#include "messages/SettingMessages.h"
#include "net/HostName.h"

#include <cstdlib>

namespace {

THostSetting refused(std::string Message)
{
    THostSetting result;
    result.Error = std::move(Message);
    return result;
}

// True for empty text too, so a variable set to nothing counts as absent.
bool isBlank(std::string_view Text)
{
    for (const char c : Text)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            return false;
    return true;
}

// A function-local static is built on first use, so the override can be set or read even while
// other static objects are being initialised.
std::optional<TListingHost>& overridden()
{
    static std::optional<TListingHost> site;
    return site;
}

}  // namespace

THostSetting ParseHostSetting(std::string_view Text, std::string_view SettingName)
{
    // A valid host holds no colon, so the first one ends it: whatever follows
    // must be the port alone.
    const std::size_t colon = Text.find(':');
    // Without a colon the position is npos and substr yields the whole text.
    const std::string_view host = Text.substr(0, colon);
    if (host.empty())
        return refused(HostSettingErrorText(THostSettingFault::NoHost, SettingName, Text));
    if (!IsValidHostName(host))
        return refused(HostSettingErrorText(THostSettingFault::BadHost, SettingName, host));
    TListingHost site;
    site.Host = AnsiString(host);
    if (colon != std::string_view::npos) {
        const std::string_view digits = Text.substr(colon + 1);
        // Five digits at most keep the number within int before the range check. "8080" gives
        // 8080; an empty text, "+80" or the "80:90" left from "host:80:90" gives 0, which is
        // refused as a port.
        bool allDigits = !digits.empty() && digits.size() <= 5;
        for (const char c : digits)
            allDigits = allDigits && c >= '0' && c <= '9';
        const int port = allDigits ? StrToIntDef(digits, 0) : 0;
        if (!IsValidPort(port))
            return refused(HostSettingErrorText(THostSettingFault::BadPort, SettingName, digits));
        site.Port = port;
    }
    THostSetting result;
    result.Site = std::move(site);
    return result;
}

THostSetting ParseListingHost(std::string_view Setting)
{
    return ParseHostSetting(Setting, kListingHostVariable);
}

THostSetting ListingHost()
{
    if (overridden()) {
        THostSetting result;
        result.Site = *overridden();
        return result;
    }
    const char* setting = std::getenv(kListingHostVariable);
    if (setting == nullptr || isBlank(setting)) {
        THostSetting result;
        result.Site = TListingHost{AnsiString(kDefaultListingHost), std::nullopt};
        return result;
    }
    // A refused variable is reported as such; the built-in host does not step in for it.
    return ParseListingHost(setting);
}

void OverrideListingHost(std::optional<TListingHost> Site)
{
    overridden() = std::move(Site);
}
