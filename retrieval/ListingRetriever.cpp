#include "retrieval/ListingRetriever.h"

#include "net/WinSockVHttpClient.h"
#include "retrieval/LaterCall.h"
#include "retrieval/ListingHost.h"

#include <utility>

TListingRetriever::TListingRetriever(int MaxRetries)
    : maxRetries_(MaxRetries), client_(std::make_unique<TWinSockVHttpClient>())
{
    client_->Port = 80;
    client_->EucJpToShiftJis = true;
    client_->MaxResponseSize = kMaxListingPageSize;
    client_->OnReceived = [this](TObject*, const AnsiString& Body) { ClientReceived(Body); };
    client_->OnError = [this](TObject*, int Code) { ClientError(Code); };
    refusal_ = std::make_unique<TLaterCall>([this] { Fail(kHttpErrorBadHost); });
}

TListingRetriever::~TListingRetriever()
{
    // A queued refusal goes first, then the client with its connection; a
    // retriever's own lists are gone already.
    refusal_.reset();
    client_.reset();
}

void TListingRetriever::Request()
{
    // A refused setting is not retried: asking again would not change it.
    asked_ = SendUnlessRefused(*client_, SetRequest(*client_), *refusal_, ErrorText);
}

void TListingRetriever::Retry()
{
    if (RetryCount < maxRetries_) {
        ++RetryCount;
        Request();
    } else {
        Fail(attemptError_);
    }
}

void TListingRetriever::ClientReceived(const AnsiString& Body)
{
    // An answer to a request a refused setting has replaced is not ours.
    if (!std::exchange(asked_, false))
        return;
    // An error page is a failed attempt even when it happens to hold entries.
    if (IsSuccessStatus(client_->Response.StatusCode) && Parse(Body)) {
        Fire(OnComplete, this);
        return;
    }
    attemptError_ = 0;
    Retry();
}

void TListingRetriever::ClientError(int Code)
{
    if (!std::exchange(asked_, false))
        return;
    attemptError_ = Code;
    Retry();
}

void TListingRetriever::Fail(int Code)
{
    ErrorCode = Code;
    Fire(OnError, this);
}
