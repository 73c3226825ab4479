#include "exchange/StationTable.h"

#include "db/BroadcastKind.h"
#include "db/DBTvBroadcast.h"
#include "db/DBTvLocalArea.h"
#include "platform/core/CodePage.h"
#include "platform/core/Cp932Table.h"


TRegionNames::TRegionNames(const TDBTvLocalAreaItems& Areas)
{
    // One pass over the areas instead of a search per station: lists of many
    // thousand stations are exported too.
    for (int i = 0; i < Areas.Count(); ++i) {
        const TDBTvLocalAreaItem* area = Areas.Items(i);
        names_.try_emplace(area->AreaStr, area->Name);
    }
}

std::string_view TRegionNames::Of(std::string_view AreaStr) const
{
    const auto found = names_.find(AreaStr);
    return found == names_.end() ? std::string_view() : found->second;
}

std::vector<TStationEntry> CollectStations(const TDBTvBroadcastItems& Stations, const TDBTvLocalAreaItems& Areas)
{
    const TRegionNames regions(Areas);
    std::vector<TStationEntry> out;
    out.reserve(static_cast<std::size_t>(Stations.Count()));
    for (int i = 0; i < Stations.Count(); ++i) {
        const TDBTvBroadcastItem* station = Stations.Items(i);
        out.push_back({station, regions.Of(station->AreaStr)});
    }
    return out;
}

std::string_view KindName(int ModeInt)
{
    return KindExportName(ModeInt);
}

bool ExportTextTo(std::string_view Bytes, std::string& Utf8)
{
    bool ascii = true;
    for (char c : Bytes)
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii) {
        Utf8.assign(Bytes);
        return true;
    }
    // One pass when the code page table holds every character both ways.
    bool exact = false;
    if (Cp932TableToUtf8Exact(Bytes, Utf8, exact))
        return exact;
    if (auto utf8 = Cp932ToUtf8(Bytes)) {
        // Some characters have two code page 932 forms; only one comes back.
        const auto back = Utf8ToCp932(*utf8);
        Utf8 = std::move(*utf8);
        return back && *back == Bytes;
    }
    Utf8 = Cp932ToUtf8Lossy(Bytes);
    return false;
}

TExportText ExportText(std::string_view Bytes)
{
    TExportText text;
    text.Exact = ExportTextTo(Bytes, text.Utf8);
    return text;
}
