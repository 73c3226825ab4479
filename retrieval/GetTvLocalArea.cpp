#include "retrieval/GetTvLocalArea.h"

#include "db/DBTvLocalArea.h"
#include "net/WinSockVHttpClient.h"
#include "platform/core/DateTime.h"
#include "retrieval/LaterCall.h"
#include "retrieval/ListingHost.h"
#include "retrieval/StringCutter.h"

#include <utility>

namespace {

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

TGetTvLocalArea::TGetTvLocalArea()
    : client_(std::make_unique<TWinSockVHttpClient>())
{
    client_->Port = 80;
    client_->EucJpToShiftJis = true;
    client_->MaxResponseSize = kMaxListingPageSize;
    client_->OnReceived = [this](TObject* Sender, const AnsiString& Body) { ClientReceived(Sender, Body); };
    client_->OnError = [this](TObject* Sender, int ErrorCode) { ClientError(Sender, ErrorCode); };
    areas_ = std::make_unique<TDBTvLocalAreaItems>();
    refusal_ = std::make_unique<TLaterCall>([this] { Fail(kHttpErrorBadHost); });
}

TGetTvLocalArea::~TGetTvLocalArea()
{
    refusal_.reset();
    areas_.reset();
    client_.reset();
}

void TGetTvLocalArea::Start()
{
    const TDateTime now = Now();
    const THostSetting host = ApplyListingHost(*client_);
    client_->Path = AnsiString(kAreaPath);
    client_->Params.Clear();
    client_->Params.SetValues("s_hiduke", FormatDateTime("yyyymmdd", now));
    client_->Params.SetValues("s_jikan", FormatDateTime("hhnn", now));
    client_->Params.SetValues("tv", "1");
    client_->Params.SetValues("force", "1");
    asked_ = SendUnlessRefused(*client_, host, *refusal_, ErrorText);
}

void TGetTvLocalArea::ClientReceived(TObject*, const AnsiString& Body)
{
    // An answer to a request a refused setting has replaced is not ours.
    if (!std::exchange(asked_, false))
        return;
    // An error page, or a page without region links, is no list of regions:
    // the owner must keep the regions it has instead of replacing them by none.
    const int before = areas_->Count();
    if (IsSuccessStatus(client_->Response.StatusCode))
        CutAreaPage(Body, *areas_);
    if (areas_->Count() == before) {
        Fail(0);
        return;
    }
    Fire(OnComplete, this);
}

void TGetTvLocalArea::ClientError(TObject*, int ErrorCode)
{
    if (!std::exchange(asked_, false))
        return;
    Fail(ErrorCode);
}

void TGetTvLocalArea::Fail(int Code)
{
    ErrorCode = Code;
    Fire(OnError, this);
}
