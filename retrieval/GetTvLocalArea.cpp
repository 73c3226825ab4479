#include "retrieval/GetTvLocalArea.h"

#include "db/DBTvLocalArea.h"
#include "net/WinSockVHttpClient.h"
#include "platform/core/DateTime.h"
#include "retrieval/ListingRequest.h"
#include "retrieval/StringCutter.h"

#include <utility>

namespace {

// The place after which region links are looked for.
constexpr std::string_view kAdEndMarker = "<!-- ad banner ends -->";
// Start of one region link; the link's text runs to the next "</A>".
constexpr std::string_view kAreaMarker = "<A href=\"javascript:sendUrl(0,";
constexpr std::string_view kAreaEndMarker = "</A>";
constexpr std::string_view kAreaPath = "/areachange/areaselect.php3";

// Entry: the link text after the area marker, e.g. 'CCC')">name.
void AddArea(std::string_view Entry, TDBTvLocalAreaItems& Areas)
{
    const AnsiString code = Copy(Entry, 2, 3);
    // Moved in, so that a long name keeps the room it was made with.
    AnsiString name = Entry.size() >= 9 ? AnsiString(Entry.substr(8)) : AnsiString();
    TDBTvLocalAreaItem* area = Areas.AddNew();
    area->Name = std::move(name);
    area->AreaStr = "0" + code;
}

}  // namespace

void CutAreaPage(std::string_view Page, TDBTvLocalAreaItems& Areas)
{
    TStringCutter page(Page);
    page.CutBefore(kAdEndMarker);
    // Each pass drops the page through its first "</A>", so the loop ends; an
    // "</A>" before the next link makes that link come out once more.
    for (std::string_view entry = page.CopyBetween(kAreaMarker, kAreaEndMarker); !entry.empty();
         entry = page.CopyBetween(kAreaMarker, kAreaEndMarker)) {
        AddArea(entry, Areas);
        page.CutBefore(kAreaEndMarker);
    }
}

TGetTvLocalArea::TGetTvLocalArea() : TListingRetriever(0), areas_(std::make_unique<TDBTvLocalAreaItems>())
{
}

TGetTvLocalArea::~TGetTvLocalArea() = default;

void TGetTvLocalArea::Start()
{
    Begin();
}

THostSetting TGetTvLocalArea::SetRequest(TWinSockVHttpClient& Client)
{
    const TDateTime now = Now();
    THostSetting host = ApplyListingHost(Client);
    Client.Path = AnsiString(kAreaPath);
    Client.Params.Clear();
    Client.Params.SetValues("s_hiduke", FormatDateTime("yyyymmdd", now));
    Client.Params.SetValues("s_jikan", FormatDateTime("hhnn", now));
    Client.Params.SetValues("tv", "1");
    Client.Params.SetValues("force", "1");
    return host;
}

bool TGetTvLocalArea::Parse(const AnsiString& Body)
{
    // A page without region links is no list of regions: the owner must keep
    // the regions it has instead of replacing them by none.
    const int before = areas_->Count();
    CutAreaPage(Body, *areas_);
    return areas_->Count() > before;
}
