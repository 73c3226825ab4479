#include "exchange/StationTable.h"

#include "db/BroadcastKind.h"
#include "db/DBTvBroadcast.h"
#include "db/DBTvLocalArea.h"
#include "platform/core/CodePage.h"

#include <unordered_map>

std::vector<TStationEntry> CollectStations(const TDBTvBroadcastItems& Stations, const TDBTvLocalAreaItems& Areas)
{
    // One pass over the areas instead of a search per station: lists of many
    // thousand stations are exported too.
    std::unordered_map<std::string_view, std::string_view> regionNames;
    for (int i = 0; i < Areas.Count(); ++i) {
        const TDBTvLocalAreaItem* area = Areas.Items(i);
        regionNames.try_emplace(area->AreaStr, area->Name);
    }
    std::vector<TStationEntry> out;
    out.reserve(static_cast<std::size_t>(Stations.Count()));
    for (int i = 0; i < Stations.Count(); ++i) {
        TStationEntry entry;
        entry.Station = Stations.Items(i);
        const auto found = regionNames.find(entry.Station->AreaStr);
        if (found != regionNames.end())
            entry.RegionName = found->second;
        out.push_back(std::move(entry));
    }
    return out;
}

std::string_view KindName(int ModeInt)
{
    return KindExportName(ModeInt);
}

TExportText ExportText(std::string_view Bytes)
{
    bool ascii = true;
    for (char c : Bytes)
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii)
        return {std::string(Bytes), true};
    if (auto utf8 = Cp932ToUtf8(Bytes)) {
        // Some characters have two code page 932 forms; only one comes back.
        const auto back = Utf8ToCp932(*utf8);
        return {std::move(*utf8), back && *back == Bytes};
    }
    return {Cp932ToUtf8Lossy(Bytes), false};
}
