#include "retrieval/GetTvChOnTvJapanUv.h"

#include "db/DBTvBroadcast.h"
#include "net/WinSockVHttpClient.h"
#include "platform/core/BlockPool.h"
#include "platform/core/DateTime.h"
#include "retrieval/ListingRequest.h"
#include "retrieval/StringCutter.h"

namespace {

// Entry: one option, e.g. value="...&tikicd=0080&...&page=2&...#12" >name</OPTION><!-- 12 -
void FillChannel(std::string_view Entry, TDBTvBroadcastItem& Channel, std::int32_t ModeInt,
                 std::string_view GenreName)
{
    // A missing, empty or unreadable page number counts as page 1. The
    // subtraction wraps like 32-bit arithmetic instead of overflowing.
    const int page = StrToIntDef(ViewBetween("&page=", "&", Entry), 1);
    Channel.PageNo = static_cast<std::int32_t>(static_cast<std::int64_t>(page) - 1);
    // Made at their size and moved in: assigning would round a long name's
    // room up to twice the short-text size, and a long list pays for that
    // in fresh memory.
    Channel.AreaStr = AnsiString(ViewBetween("&tikicd=", "&", Entry));
    Channel.Name = AnsiString(ViewBetween(" >", "<", Entry));
    Channel.UseTvGuide = true;
    Channel.ChannelNo = StrToIntDef(ViewBetween("#", "\"", Entry), 0);
    Channel.ChannelEx = -1;
    Channel.ModeInt = ModeInt;
    Channel.GenreName = AnsiString(GenreName);
}

}  // namespace

bool CutStationPage(std::string_view Page, TDBTvBroadcastItems& Channels, std::int32_t ModeInt,
                    std::string_view GenreName)
{
    Channels.Clear();
    const std::string_view section = TStringCutter(Page).CopyBetween(kSelectorMarker, kSelectorEndMarker);
    if (section.empty())
        return false;
    // Every option ends at an end marker of its own: counting them first
    // sizes the list once instead of growing it through copies.
    int ends = 0;
    for (std::size_t p = section.find(kOptionEndMarker); p != std::string_view::npos;
         p = section.find(kOptionEndMarker, p + kOptionEndMarker.size()))
        ++ends;
    Channels.Reserve(ends);
    // A long page's records get huge pages from the first (see BlockPool.h).
    const TExpectedBlocks expected(static_cast<std::size_t>(ends) * sizeof(TDBTvBroadcastItem));
    TStringCutter options(section);
    while (!options.Empty()) {
        // A missing "<OPTION " does not stop the cut: the text before the
        // next "->" is then taken as an option.
        const std::string_view entry = options.CutBetween(kOptionMarker, kOptionEndMarker);
        if (entry.empty())
            break;
        FillChannel(entry, *Channels.AddNew(), ModeInt, GenreName);
    }
    return Channels.Count() > 0;
}

THostSetting SetGridRequest(TWinSockVHttpClient& Client, std::string_view Tikicd, int PageNumber)
{
    const TDateTime now = Now();
    THostSetting host = ApplyListingHost(Client);
    Client.Path = AnsiString(kGridPath);
    Client.Params.Clear();
    // An empty value leaves its parameter out.
    Client.Params.SetValues("frame", "off");
    Client.Params.SetValues("tikicd", Tikicd);
    Client.Params.SetValues("way", "v");
    Client.Params.SetValues("page", IntToStr(PageNumber));
    Client.Params.SetValues("genre", "all");
    Client.Params.SetValues("hour_select", "6");
    Client.Params.SetValues("s_hiduke", FormatDateTime("yyyymmdd", now));
    Client.Params.SetValues("s_jikan", FormatDateTime("hhnn", now));
    return host;
}

TGetTvChOnTvJapanUv::TGetTvChOnTvJapanUv()
    : TListingRetriever(kMaxRetries), channels_(std::make_unique<TDBTvBroadcastItems>())
{
}

TGetTvChOnTvJapanUv::~TGetTvChOnTvJapanUv() = default;

void TGetTvChOnTvJapanUv::Start(const AnsiString& AreaCode)
{
    this->AreaCode = AreaCode;
    Page = 1;
    Begin();
}

THostSetting TGetTvChOnTvJapanUv::SetRequest(TWinSockVHttpClient& Client)
{
    return SetGridRequest(Client, AreaCode, Page);
}

bool TGetTvChOnTvJapanUv::Parse(const AnsiString& Body)
{
    return CutStationPage(Body, *channels_, 0, kTerrestrialGenre);
}
