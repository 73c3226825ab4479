#pragma once
// TGetTvChOnTvJapanUv: downloads the programme grid page of the listing site
// for one region and cuts its terrestrial stations out of the page's station
// selector. The cutting and the request are shared with the satellite
// retriever, which asks for the same page with a site code instead.

#include "platform/core/AnsiStrings.h"
#include "platform/core/NotifyEvent.h"
#include "platform/core/Persistent.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class TDBTvBroadcastItems;
class TLaterCall;
struct THostSetting;
class TWinSockVHttpClient;

inline constexpr std::string_view kGridPath = "/program/gridNormal.php";
// The station selector; the marker stops short of the closing bracket.
inline constexpr std::string_view kSelectorMarker = "<SELECT name=\"quick_sel\"";
inline constexpr std::string_view kSelectorEndMarker = "</SELECT>";
// One station: from "<OPTION " to the next "->".
inline constexpr std::string_view kOptionMarker = "<OPTION ";
inline constexpr std::string_view kOptionEndMarker = "->";
// "地上波・BS・CS" in code page 932.
inline constexpr std::string_view kTerrestrialGenre = "\x92\x6E\x8F\xE3\x94\x67\x81\x45\x42\x53\x81\x45\x43\x53";
// Attempts after the first one before a download counts as failed.
inline constexpr int kMaxRetries = 3;

// Empties Channels, then appends a channel for every option of the station
// selector of Page (Shift-JIS), with ModeInt and GenreName as given. True when
// at least one channel was cut.
bool CutStationPage(std::string_view Page, TDBTvBroadcastItems& Channels, std::int32_t ModeInt,
                    std::string_view GenreName);
// Points Client at the grid page of the listing site for the list named by
// Tikicd (left out when empty), page PageNumber, at the current time. The
// result is the listing host setting; when it is refused, Client must not ask.
THostSetting SetGridRequest(TWinSockVHttpClient& Client, std::string_view Tikicd, int PageNumber);

class TGetTvChOnTvJapanUv : public TObject {
public:
    TGetTvChOnTvJapanUv();
    ~TGetTvChOnTvJapanUv() override;

    TWinSockVHttpClient* Client() const { return client_.get(); }
    // The stations of the last page cut; never stored.
    TDBTvBroadcastItems* Channels() const { return channels_.get(); }

    AnsiString AreaCode;  // the region's four-character AreaStr
    int Page = 0;         // page number sent; 1 from Start on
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

    // Asks for the stations of the region AreaCode; returns at once.
    void Start(const AnsiString& AreaCode);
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
