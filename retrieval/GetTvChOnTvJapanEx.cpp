/*
 * Start picks the site code and kind, SetRequest sends the code through the shared grid request,
 * and Parse marks the stations cut with that kind.
 */
#include "retrieval/GetTvChOnTvJapanEx.h"

#include "db/BroadcastKind.h"
#include "db/DBTvBroadcast.h"
#include "retrieval/GetTvChOnTvJapanUv.h"
#include "retrieval/ListingHost.h"

TGetTvOnTvJapanEx::TGetTvOnTvJapanEx()
    : TListingRetriever(kMaxRetries), channels_(std::make_unique<TDBTvBroadcastItems>())
{
}

TGetTvOnTvJapanEx::~TGetTvOnTvJapanEx() = default;

void TGetTvOnTvJapanEx::Start(TBroadcastKind Kind)
{
    const std::string_view code = KindInfo(Kind).SiteCode;
    // A kind listed by region has no list here: the last list is asked for again.
    if (!code.empty()) {
        // Code and kind change together, so stations never get a kind other than the one asked
        // for.
        SiteCode = AnsiString(code);
        ListKind = Kind;
    }
    PageIndex = 0;
    Begin();
}

THostSetting TGetTvOnTvJapanEx::SetRequest(TWinSockVHttpClient& Client)
{
    return SetGridRequest(Client, SiteCode, PageIndex + 1);
}

bool TGetTvOnTvJapanEx::Parse(const AnsiString& Body)
{
    return CutStationPage(Body, *channels_, ModeIntOf(ListKind), kSatelliteGenre);
}
