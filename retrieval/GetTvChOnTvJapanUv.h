#pragma once
// TGetTvChOnTvJapanUv: downloads the programme grid page of the listing site
// for one region and cuts its terrestrial stations out of the page's station
// selector. The cutting and the request are shared with the satellite
// retriever, which asks for the same page with a site code instead.

#include "retrieval/ListingRetriever.h"

#include "platform/core/AnsiStrings.h"

#include <cstdint>
#include <memory>
#include <string_view>

class TDBTvBroadcastItems;

inline constexpr std::string_view kGridPath = "/program/gridNormal.php";
// The station selector; the marker stops short of the closing bracket.
inline constexpr std::string_view kSelectorMarker = "<SELECT name=\"quick_sel\"";
inline constexpr std::string_view kSelectorEndMarker = "</SELECT>";
// One station: from "<OPTION " to the next "->".
inline constexpr std::string_view kOptionMarker = "<OPTION ";
inline constexpr std::string_view kOptionEndMarker = "->";
// "地上波・BS・CS" in code page 932.
inline constexpr std::string_view kTerrestrialGenre = "\x92\x6E\x8F\xE3\x94\x67\x81\x45\x42\x53\x81\x45\x43\x53";

// Empties Channels, then appends a channel for every option of the station
// selector of Page (Shift-JIS), with ModeInt and GenreName as given. True when
// at least one channel was cut.
bool CutStationPage(std::string_view Page, TDBTvBroadcastItems& Channels, std::int32_t ModeInt,
                    std::string_view GenreName);
// Points Client at the grid page of the listing site for the list named by
// Tikicd (left out when empty), page PageNumber, at the current time. The
// result is the listing host setting; when it is refused, Client must not ask.
THostSetting SetGridRequest(TWinSockVHttpClient& Client, std::string_view Tikicd, int PageNumber);

class TGetTvChOnTvJapanUv : public TListingRetriever {
public:
    TGetTvChOnTvJapanUv();
    ~TGetTvChOnTvJapanUv() override;

    // The stations of the last page cut; never stored.
    TDBTvBroadcastItems* Channels() const { return channels_.get(); }

    AnsiString AreaCode;  // the region's four-character AreaStr
    int Page = 0;         // page number sent; 1 from Start on

    // Asks for the stations of the region AreaCode; returns at once.
    void Start(const AnsiString& AreaCode);
    // Cuts the stations of Body into Channels; true when there is at least one.
    bool Parse(const AnsiString& Body) override;

protected:
    THostSetting SetRequest(TWinSockVHttpClient& Client) override;

private:
    std::unique_ptr<TDBTvBroadcastItems> channels_;
};
