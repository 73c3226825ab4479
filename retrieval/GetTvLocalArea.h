#pragma once
// TGetTvLocalArea: downloads the region page of the listing site and cuts one
// area record out of each region link on it.

#include "platform/core/AnsiStrings.h"
#include "platform/core/NotifyEvent.h"
#include "platform/core/Persistent.h"

#include <memory>
#include <string_view>

class TDBTvLocalAreaItems;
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

    // Sender: this retriever. Raised when the download failed.
    TNotifyEvent OnError;
    // Sender: this retriever. Raised when the page has been cut, also when it
    // held no region link.
    TNotifyEvent OnComplete;

    // Sends the request and returns at once; OnComplete or OnError follows.
    void Start();

private:
    void ClientReceived(TObject* Sender, const AnsiString& Body);
    void ClientError(TObject* Sender, int ErrorCode);

    std::unique_ptr<TWinSockVHttpClient> client_;
    std::unique_ptr<TDBTvLocalAreaItems> areas_;
};
