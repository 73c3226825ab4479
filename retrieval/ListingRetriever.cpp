#include "retrieval/ListingRetriever.h"

#include "net/WinSockVHttpClient.h"
#include "retrieval/LaterCall.h"
#include "retrieval/ListingRequest.h"
#include "platform/async/MessageWindow.h"

#include <utility>

namespace {

constexpr std::uintptr_t kDeadlineTimer = 1;

}  // namespace

TListingRetriever::TListingRetriever(int MaxRetries)
    : maxRetries_(MaxRetries), client_(std::make_unique<TWinSockVHttpClient>())
{
    client_->Port = 80;
    client_->EucJpToShiftJis = true;
    client_->MaxResponseSize = kMaxListingPageSize;
    client_->OnReceived = [this](TObject*, const AnsiString& Body) { ClientReceived(Body); };
    client_->OnError = [this](TObject*, int Code) { ClientError(Code); };
    refusal_ = std::make_unique<TLaterCall>([this] { Fail(kHttpErrorBadHost); });
    deadline_ = std::make_unique<TMessageWindow>([this](TMessage& m) { DeadlineNotice(m); });
}

TListingRetriever::~TListingRetriever()
{
    // A queued refusal goes first, then the client with its connection; a
    // retriever's own lists are gone already.
    deadline_.reset();
    refusal_.reset();
    client_.reset();
}

void TListingRetriever::Begin()
{
    RetryCount = 0;
    running_ = true;
    if (DeadlineMs > 0)
        deadline_->SetTimer(kDeadlineTimer, static_cast<unsigned>(DeadlineMs));
    else
        deadline_->KillTimer(kDeadlineTimer);
    Request();
}

void TListingRetriever::DeadlineNotice(TMessage& Message)
{
    if (Message.Msg != WM_TIMER || Message.WParam != kDeadlineTimer)
        return;
    deadline_->KillTimer(kDeadlineTimer);
    if (!running_)
        return;
    // Whatever attempt is under way is dropped unheard.
    asked_ = false;
    refusal_->Cancel();
    client_->Cancel();
    Fail(kHttpErrorTimedOut);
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
        Complete();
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

void TListingRetriever::Complete()
{
    running_ = false;
    deadline_->KillTimer(kDeadlineTimer);
    Fire(OnComplete, this);
}

void TListingRetriever::Fail(int Code)
{
    running_ = false;
    deadline_->KillTimer(kDeadlineTimer);
    ErrorCode = Code;
    Fire(OnError, this);
}
