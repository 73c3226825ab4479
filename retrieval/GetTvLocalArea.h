#pragma once
// TGetTvLocalArea: downloads the region page of the listing site and cuts one
// area record out of each region link on it.

#include "retrieval/ListingRetriever.h"

#include "platform/core/AnsiStrings.h"

#include <memory>
#include <string_view>

class TDBTvLocalAreaItems;

// Appends an area to Areas for every region link of Page (Shift-JIS). Areas
// are appended, never cleared; a page without links adds nothing.
void CutAreaPage(std::string_view Page, TDBTvLocalAreaItems& Areas);

// Fails at the first failed attempt: the frame offers its own retry button.
class TGetTvLocalArea : public TListingRetriever {
public:
    TGetTvLocalArea();
    ~TGetTvLocalArea() override;

    // Every area cut since this retriever was made, repeats included; never
    // stored. A failed download leaves it as it was.
    TDBTvLocalAreaItems* Areas() const { return areas_.get(); }

    // Sends the request and returns at once; OnComplete or OnError follows,
    // always from the event loop.
    void Start();
    // Appends the areas of Body to Areas; true when at least one was cut.
    bool Parse(const AnsiString& Body) override;

protected:
    THostSetting SetRequest(TWinSockVHttpClient& Client) override;

private:
    std::unique_ptr<TDBTvLocalAreaItems> areas_;
};
