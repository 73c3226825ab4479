#pragma once
// TListingRetriever: what every download of a listing page shares. It owns the
// HTTP client pointed at the listing site, sends the request a retriever
// describes, caps the answer, takes only a 2xx answer as a page, asks again
// after a failed attempt as often as the retriever allows, and ends each start
// in exactly one OnComplete or OnError, at the latest when the start's deadline
// has passed, retries left or not. A retriever adds its request's path
// and parameters and the cutting of its page.

#include "platform/core/AnsiStrings.h"
#include "platform/core/NotifyEvent.h"
#include "platform/core/Persistent.h"

#include <memory>
#include <string>

class TLaterCall;
class TMessageWindow;
struct TMessage;
struct THostSetting;
class TWinSockVHttpClient;

// Attempts after the first one before a station download counts as failed.
inline constexpr int kMaxRetries = 3;
// How long one start may take, all its attempts together (milliseconds).
inline constexpr int kListingDeadlineMs = 40000;

class TListingRetriever : public TObject {
public:
    ~TListingRetriever() override;
    TListingRetriever(const TListingRetriever&) = delete;
    TListingRetriever& operator=(const TListingRetriever&) = delete;

    TWinSockVHttpClient* Client() const { return client_.get(); }

    int RetryCount = 0;  // retries made since the last start
    // A start that has not ended this long (milliseconds) after it began ends
    // with OnError and kHttpErrorTimedOut, even with retries left. 0: no limit.
    int DeadlineMs = kListingDeadlineMs;

    // Sender: this retriever. Raised when every attempt has failed (an
    // attempt fails on the client's error, on an answer whose status is not
    // 2xx, and on a page without entries), or at once, without a request,
    // when the listing host setting is refused.
    TNotifyEvent OnError;
    // Sender: this retriever. Raised when at least one entry was cut.
    TNotifyEvent OnComplete;

    // The failure that raised OnError: the client's error code of the last
    // attempt, kHttpErrorBadHost for a refused host setting, 0 for an answer
    // that was no page of entries.
    int ErrorCode = 0;
    // Why the host setting was refused (UTF-8), when that was the failure.
    std::string ErrorText;

    // Sends the request as the retriever describes it now; returns at once.
    void Request();
    // Cuts the entries of a 2xx answer; true when there is at least one.
    virtual bool Parse(const AnsiString& Body) = 0;
    // After a failed attempt: asks again, or raises OnError after the last retry.
    void Retry();

protected:
    // MaxRetries: attempts after the first one before a start counts as failed.
    explicit TListingRetriever(int MaxRetries);
    // A new start: no retries made, the deadline counted from now, the first request sent.
    void Begin();
    // Points Client at the page to ask for, at the current time. The result is
    // the listing host setting; when it is refused, nothing is sent.
    virtual THostSetting SetRequest(TWinSockVHttpClient& Client) = 0;

private:
    void ClientReceived(const AnsiString& Body);
    void ClientError(int Code);
    void Fail(int Code);
    void Complete();
    void DeadlineNotice(TMessage& Message);

    const int maxRetries_;
    std::unique_ptr<TWinSockVHttpClient> client_;
    std::unique_ptr<TLaterCall> refusal_;
    std::unique_ptr<TMessageWindow> deadline_;
    bool running_ = false;  // a start has not ended yet
    bool asked_ = false;    // the client holds a request of this retriever
    int attemptError_ = 0;  // the error code of the last failed attempt
};
