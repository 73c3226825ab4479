#pragma once
// TGetTvLocalArea: downloads the region page of the listing site and cuts one
// area record out of each region link on it.

#include "platform/core/AnsiStrings.h"
#include "platform/core/NotifyEvent.h"
#include "platform/core/Persistent.h"

#include <memory>
#include <string>
#include <string_view>

class TDBTvLocalAreaItems;
class TLaterCall;
class TWinSockVHttpClient;

// The place after which region links are looked for.
inline constexpr std::string_view kAdEndMarker = "<!-- ad banner ends -->";
// Start of one region link; the link's text runs to the next "</A>".
inline constexpr std::string_view kAreaMarker = "<A href=\"javascript:sendUrl(0,";
inline constexpr std::string_view kAreaEndMarker = "</A>";
inline constexpr std::string_view kAreaPath = "/areachange/areaselect.php3";

// Appends an area to Areas for every region link of Page (Shift-JIS). Areas
// are appended, never cleared; a page without links adds nothing.
void CutAreaPage(std::string_view Page, TDBTvLocalAreaItems& Areas);

class TGetTvLocalArea : public TObject {
public:
    TGetTvLocalArea();
    ~TGetTvLocalArea() override;

    TWinSockVHttpClient* Client() const { return client_.get(); }
    // Every area cut since this retriever was made, repeats included; never stored.
    TDBTvLocalAreaItems* Areas() const { return areas_.get(); }

    // Sender: this retriever. Raised when the download failed: the client's
    // error, an answer whose status is not 2xx, a page without any region
    // link, or a refused listing host setting. Areas is then as it was.
    TNotifyEvent OnError;
    // Sender: this retriever. Raised when at least one region was cut.
    TNotifyEvent OnComplete;

    // The last failure: the client's error code, kHttpErrorBadHost for a
    // refused host setting, 0 for an answer that was no region page.
    int ErrorCode = 0;
    // Why the host setting was refused (UTF-8), when that was the failure.
    std::string ErrorText;

    // Sends the request and returns at once; OnComplete or OnError follows,
    // always from the event loop.
    void Start();

private:
    void ClientReceived(TObject* Sender, const AnsiString& Body);
    void ClientError(TObject* Sender, int ErrorCode);
    void Fail(int Code);

    std::unique_ptr<TWinSockVHttpClient> client_;
    std::unique_ptr<TDBTvLocalAreaItems> areas_;
    std::unique_ptr<TLaterCall> refusal_;
    bool asked_ = false;  // the client holds a request of this retriever
};
