#include "retrieval/ListingHost.h"

#include "net/WinSockVHttpClient.h"

#include <cstdlib>

TListingHost ParseListingHost(std::string_view Setting)
{
    const AnsiString value = Trim(Setting);
    TListingHost site;
    const std::size_t colon = value.rfind(':');
    if (colon != AnsiString::npos && colon > 0) {
        const std::string_view digits = std::string_view(value).substr(colon + 1);
        bool allDigits = !digits.empty() && digits.size() <= 5;
        for (char c : digits)
            allDigits = allDigits && c >= '0' && c <= '9';
        const int port = allDigits ? StrToIntDef(digits, 0) : 0;
        if (port >= 1 && port <= 65535) {
            site.Host = value.substr(0, colon);
            site.Port = port;
            return site;
        }
    }
    site.Host = value;
    return site;
}

TListingHost ListingHost()
{
    const char* setting = std::getenv(kListingHostVariable);
    TListingHost site = ParseListingHost(setting ? setting : "");
    if (site.Host.empty()) {
        site.Host = AnsiString(kDefaultListingHost);
        site.Port.reset();
    }
    return site;
}

void ApplyListingHost(TWinSockVHttpClient& Client)
{
    const TListingHost site = ListingHost();
    Client.Host = site.Host;
    if (site.Port)
        Client.Port = *site.Port;
}
