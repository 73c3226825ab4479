#include "retrieval/ListingRequest.h"

#include "net/WinSockVHttpClient.h"
#include "retrieval/LaterCall.h"

#include <QtGlobal>

#include <string>

THostSetting ApplyListingHost(TWinSockVHttpClient& Client)
{
    THostSetting setting = ListingHost();
    if (!setting.Ok()) {
        // The frames show only that the download failed: say why where the
        // user who set the variable can read it, once per refused value.
        static std::string lastTold;
        if (setting.Error != lastTold) {
            lastTold = setting.Error;
            qWarning("Pemvik: %s", setting.Error.c_str());
        }
    }
    if (setting.Ok()) {
        Client.Host = setting.Site->Host;
        if (setting.Site->Port)
            Client.Port = *setting.Site->Port;
    }
    return setting;
}

bool SendUnlessRefused(TWinSockVHttpClient& Client, const THostSetting& Host, TLaterCall& Refusal,
                       AnsiString& ErrorText)
{
    Refusal.Cancel();
    if (!Host.Ok()) {
        ErrorText = Host.Error;
        Refusal.Post();
        return false;
    }
    ErrorText.clear();
    Client.Get();
    return true;
}
