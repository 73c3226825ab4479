#include "retrieval/GetTvChOnTvJapanEx.h"

#include "db/DBTvBroadcast.h"
#include "net/WinSockVHttpClient.h"
#include "retrieval/GetTvChOnTvJapanUv.h"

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
    client_->OnReceived = [this](TObject* Sender, const AnsiString& Body) { ClientReceived(Sender, Body); };
    client_->OnError = [this](TObject* Sender, int ErrorCode) { ClientError(Sender, ErrorCode); };
    client_->Port = 80;
    channels_ = std::make_unique<TDBTvBroadcastItems>();
}

TGetTvOnTvJapanEx::~TGetTvOnTvJapanEx()
{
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
    SetGridRequest(*client_, SiteCode, PageIndex + 1);
    client_->Get();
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
        Fire(OnError, this);
    }
}

void TGetTvOnTvJapanEx::ClientReceived(TObject*, const AnsiString& Body)
{
    if (Parse(Body))
        Fire(OnComplete, this);
    else
        Retry();
}

void TGetTvOnTvJapanEx::ClientError(TObject*, int)
{
    Retry();
}
