#pragma once
// TGetTvOnTvJapanEx: downloads the station list of one kind of non-terrestrial
// broadcasting (BS digital, CS, E2) from the listing site's programme grid
// page, asked for with a fixed site code per kind.

#include "retrieval/ListingRetriever.h"

#include "db/BroadcastKind.h"
#include "platform/core/AnsiStrings.h"

#include <memory>
#include <string_view>

class TDBTvBroadcastItems;

// "BSデジタル" in code page 932: the genre of every station cut here.
inline constexpr std::string_view kSatelliteGenre = "\x42\x53\x83\x66\x83\x57\x83\x5E\x83\x8B";

class TGetTvOnTvJapanEx : public TListingRetriever {
public:
    TGetTvOnTvJapanEx();
    ~TGetTvOnTvJapanEx() override;

    // The stations of the last page cut; never stored.
    TDBTvBroadcastItems* Channels() const { return channels_.get(); }

    AnsiString SiteCode;  // sent as "tikicd"; kept by a start with a kind listed by region
    // The kind of the stations cut, the kind of SiteCode; BS digital before any start.
    TBroadcastKind ListKind = TBroadcastKind::Bs;
    int PageIndex = 0;    // zero-based page; the request sends PageIndex + 1

    // Asks for the stations of broadcast kind Kind; returns at once.
    void Start(TBroadcastKind Kind);
    // Cuts the stations of Body into Channels; true when there is at least one.
    bool Parse(const AnsiString& Body) override;

protected:
    THostSetting SetRequest(TWinSockVHttpClient& Client) override;

private:
    std::unique_ptr<TDBTvBroadcastItems> channels_;
};
