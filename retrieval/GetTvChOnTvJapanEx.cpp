#include "retrieval/GetTvChOnTvJapanEx.h"

#include "db/BroadcastKind.h"
#include "db/DBTvBroadcast.h"
#include "net/WinSockVHttpClient.h"
#include "retrieval/GetTvChOnTvJapanUv.h"
#include "retrieval/LaterCall.h"
#include "retrieval/ListingHost.h"

#include <utility>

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

void TGetTvOnTvJapanEx::Start(TBroadcastKind Kind)
{
    const std::string_view code = KindInfo(Kind).SiteCode;
    // A kind listed by region has no list here: the last list is asked for again.
    if (!code.empty()) {
        SiteCode = AnsiString(code);
        ListKind = Kind;
    }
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
    return CutStationPage(Body, *channels_, ModeIntOf(ListKind), kSatelliteGenre);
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
