#include "retrieval/GetTvChOnTvJapanEx.h"

#include "db/DBTvBroadcast.h"
#include "net/WinSockVHttpClient.h"
#include "retrieval/GetTvChOnTvJapanUv.h"
#include "retrieval/LaterCall.h"
#include "retrieval/ListingHost.h"

#include <utility>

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
    : client_(std::make_unique<TWinSockVHttpClient>())
{
    client_->EucJpToShiftJis = true;
    client_->MaxResponseSize = kMaxListingPageSize;
    client_->OnReceived = [this](TObject* Sender, const AnsiString& Body) { ClientReceived(Sender, Body); };
    client_->OnError = [this](TObject* Sender, int ErrorCode) { ClientError(Sender, ErrorCode); };
    client_->Port = 80;
    channels_ = std::make_unique<TDBTvBroadcastItems>();
    refusal_ = std::make_unique<TLaterCall>([this] { Fail(kHttpErrorBadHost); });
}

TGetTvOnTvJapanEx::~TGetTvOnTvJapanEx()
{
    refusal_.reset();
    channels_.reset();
    client_.reset();
}

void TGetTvOnTvJapanEx::Start(int Kind)
{
    const std::string_view code = SiteCodeOfKind(Kind);
    if (!code.empty())
        SiteCode = AnsiString(code);
    RetryCount = 0;
    PageIndex = 0;
    Request();
}

void TGetTvOnTvJapanEx::Request()
{
    // A refused setting is not retried: asking again would not change it.
    asked_ = SendUnlessRefused(*client_, SetGridRequest(*client_, SiteCode, PageIndex + 1), *refusal_, ErrorText);
}

bool TGetTvOnTvJapanEx::Parse(const AnsiString& Body)
{
    // Every kind is cut as BS digital; the frame sets its own kind afterwards.
    return CutStationPage(Body, *channels_, 1, kSatelliteGenre);
}

void TGetTvOnTvJapanEx::Retry()
{
    if (RetryCount < kMaxRetries) {
        ++RetryCount;
        Request();
    } else {
        Fail(attemptError_);
    }
}

void TGetTvOnTvJapanEx::ClientReceived(TObject*, const AnsiString& Body)
{
    // An answer to a request a refused setting has replaced is not ours.
    if (!std::exchange(asked_, false))
        return;
    // An error page is a failed attempt even when it happens to hold a selector.
    if (IsSuccessStatus(client_->Response.StatusCode) && Parse(Body)) {
        Fire(OnComplete, this);
        return;
    }
    attemptError_ = 0;
    Retry();
}

void TGetTvOnTvJapanEx::ClientError(TObject*, int ErrorCode)
{
    if (!std::exchange(asked_, false))
        return;
    attemptError_ = ErrorCode;
    Retry();
}

void TGetTvOnTvJapanEx::Fail(int Code)
{
    ErrorCode = Code;
    Fire(OnError, this);
}
