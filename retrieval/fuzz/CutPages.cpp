// Arbitrary bytes as a downloaded page: the region, terrestrial and satellite
// page cutters must neither crash nor read out of bounds, and the position
// based cutter must cut exactly like the string cutting routines.

#include "db/DBTvBroadcast.h"
#include "db/DBTvLocalArea.h"
#include "retrieval/GetTvChOnTvJapanEx.h"
#include "retrieval/GetTvChOnTvJapanUv.h"
#include "retrieval/GetTvLocalArea.h"
#include "retrieval/StringCutter.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace {

struct Lists {
    Lists()
    {
        // The lists look for their data folder when they are made; keep that
        // away from the user's own.
        ::setenv("XDG_DATA_HOME", std::filesystem::temp_directory_path().c_str(), 1);
        areas = new TDBTvLocalAreaItems;
        channels = new TDBTvBroadcastItems;
    }
    TDBTvLocalAreaItems* areas;
    TDBTvBroadcastItems* channels;
};

// Markers for the cross-check, picked by the page's first bytes, so that the
// fuzzer can steer which of them occur.
constexpr std::string_view kMarkers[] = {"<A", "</A>", "->", "<OPTION ", "&", "\"", "S", "E", "SE", ""};
constexpr std::size_t kMarkerCount = sizeof(kMarkers) / sizeof(kMarkers[0]);

void CrossCheck(std::string_view Page)
{
    if (Page.size() < 4)
        return;
    const std::string_view steps = Page.substr(0, 4);
    const std::string_view text = Page.substr(4);
    std::string source(text);
    TStringCutter cutter(text);
    for (std::size_t i = 0; i + 1 < steps.size(); ++i) {
        const auto a = static_cast<unsigned char>(steps[i]);
        const auto b = static_cast<unsigned char>(steps[i + 1]);
        const std::string_view start = kMarkers[a % kMarkerCount];
        const std::string_view end = kMarkers[b % kMarkerCount];
        std::string expected;
        std::string_view got;
        switch ((a / kMarkerCount) % 3) {
        case 0: CutBefore(start, source, expected); got = cutter.CutBefore(start); break;
        case 1: CopyBetween(start, end, source, expected); got = cutter.CopyBetween(start, end); break;
        default: CutBetween(start, end, source, expected); got = cutter.CutBetween(start, end); break;
        }
        if (got != expected || cutter.Rest() != source)
            std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    static Lists lists;
    const std::string page(reinterpret_cast<const char*>(Data), Size);

    lists.areas->Clear();
    CutAreaPage(page, *lists.areas);
    for (int i = 0; i < lists.areas->Count(); ++i)
        if (lists.areas->Items(i)->AreaStr.empty() || lists.areas->Items(i)->AreaStr.size() > 4)
            std::abort();

    const bool found = CutStationPage(page, *lists.channels, 0, kTerrestrialGenre);
    if (found != (lists.channels->Count() > 0))
        std::abort();
    CutStationPage(page, *lists.channels, 1, kSatelliteGenre);

    CrossCheck(page);
    return 0;
}
