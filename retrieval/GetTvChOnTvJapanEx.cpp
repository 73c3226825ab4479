#include "retrieval/GetTvChOnTvJapanEx.h"

#include "db/DBTvBroadcast.h"
#include "retrieval/GetTvChOnTvJapanUv.h"
#include "retrieval/ListingHost.h"

std::string_view SiteCodeOfKind(int Kind)
{
    switch (Kind) {
    case 1: return "3001";  // BS digital
    case 2: return "1000";  // CS
    case 3:                 // E2
    case 4: return "3003";  // CATV: the site has no list of its own for it
    default: return {};
    }
}

TGetTvOnTvJapanEx::TGetTvOnTvJapanEx()
    : TListingRetriever(kMaxRetries), channels_(std::make_unique<TDBTvBroadcastItems>())
{
}

TGetTvOnTvJapanEx::~TGetTvOnTvJapanEx() = default;

void TGetTvOnTvJapanEx::Start(int Kind)
{
    const std::string_view code = SiteCodeOfKind(Kind);
    if (!code.empty())
        SiteCode = AnsiString(code);
    RetryCount = 0;
    PageIndex = 0;
    Request();
}

THostSetting TGetTvOnTvJapanEx::SetRequest(TWinSockVHttpClient& Client)
{
    return SetGridRequest(Client, SiteCode, PageIndex + 1);
}

bool TGetTvOnTvJapanEx::Parse(const AnsiString& Body)
{
    // Every kind is cut as BS digital; the frame sets its own kind afterwards.
    return CutStationPage(Body, *channels_, 1, kSatelliteGenre);
}
