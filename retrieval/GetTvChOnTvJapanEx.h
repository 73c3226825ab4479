#pragma once
// TGetTvOnTvJapanEx: downloads the station list of one kind of non-terrestrial
// broadcasting (BS digital, CS, E2) from the listing site's programme grid
// page, asked for with a fixed site code per kind.

#include "db/BroadcastKind.h"
#include "platform/core/AnsiStrings.h"
#include "platform/core/NotifyEvent.h"
#include "platform/core/Persistent.h"

#include <memory>
#include <string>
#include <string_view>

class TDBTvBroadcastItems;
class TLaterCall;
class TWinSockVHttpClient;

// "BSデジタル" in code page 932: the genre of every station cut here.
inline constexpr std::string_view kSatelliteGenre = "\x42\x53\x83\x66\x83\x57\x83\x5E\x83\x8B";

class TGetTvOnTvJapanEx : public TObject {
public:
    TGetTvOnTvJapanEx();
    ~TGetTvOnTvJapanEx() override;

    TWinSockVHttpClient* Client() const { return client_.get(); }
    // The stations of the last page cut; never stored.
    TDBTvBroadcastItems* Channels() const { return channels_.get(); }

    AnsiString SiteCode;  // sent as "tikicd"; kept by a start with a kind listed by region
    // The kind of the stations cut, the kind of SiteCode; BS digital before any start.
    TBroadcastKind ListKind = TBroadcastKind::Bs;
    int PageIndex = 0;    // zero-based page; the request sends PageIndex + 1
    int RetryCount = 0;   // retries made since Start

    // Sender: this retriever. Raised when every attempt has failed (an
    // attempt fails on the client's error, on an answer whose status is not
    // 2xx, and on a page without stations), or at once, without a request,
    // when the listing host setting is refused.
    TNotifyEvent OnError;
    // Sender: this retriever. Raised when at least one station was cut.
    TNotifyEvent OnComplete;

    // The failure that raised OnError: the client's error code of the last
    // attempt, kHttpErrorBadHost for a refused host setting, 0 for an answer
    // that was no station page.
    int ErrorCode = 0;
    // Why the host setting was refused (UTF-8), when that was the failure.
    std::string ErrorText;

    // Asks for the stations of broadcast kind Kind; returns at once.
    void Start(TBroadcastKind Kind);
    void Request();
    // Cuts the stations of Body into Channels; true when there is at least one.
    bool Parse(const AnsiString& Body);
    // After a failed attempt: asks again, or raises OnError after the last retry.
    void Retry();

private:
    void ClientReceived(TObject* Sender, const AnsiString& Body);
    void ClientError(TObject* Sender, int ErrorCode);
    void Fail(int Code);

    std::unique_ptr<TWinSockVHttpClient> client_;
    std::unique_ptr<TDBTvBroadcastItems> channels_;
    std::unique_ptr<TLaterCall> refusal_;
    bool asked_ = false;  // the client holds a request of this retriever
    int attemptError_ = 0;  // the error code of the last failed attempt
};
