#pragma once
// The stored stations as every export format sees them: each station with the
// name of its region, and the rules for turning stored texts into UTF-8.

#include "platform/core/AnsiStrings.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class TDBTvBroadcastItem;
class TDBTvBroadcastItems;
class TDBTvLocalAreaItems;

struct TStationEntry {
    const TDBTvBroadcastItem* Station = nullptr;
    std::string_view RegionName;  // code page 932, in the area's record; empty when the region is not stored
};

// The name of each region code: the first stored area with that code, as
// the station list shows it. The names stay in the areas' records.
class TRegionNames {
public:
    explicit TRegionNames(const TDBTvLocalAreaItems& Areas);
    // Code page 932; empty when no area has the code.
    std::string_view Of(std::string_view AreaStr) const;

private:
    std::unordered_map<std::string_view, std::string_view> names_;
};

// Every stored station in list order, with the name of the first stored area
// whose code equals the station's (as the station list shows it).
std::vector<TStationEntry> CollectStations(const TDBTvBroadcastItems& Stations, const TDBTvLocalAreaItems& Areas);

// The export name of the kind stored as ModeInt; "other" for a number no kind has.
std::string_view KindName(int ModeInt);

// A stored text in UTF-8. Exact is false when the bytes are not code page 932
// that converts back to the very same bytes; Utf8 then shows U+FFFD where a
// byte could not be read, and a format that must keep the bytes carries them
// on its own.
struct TExportText {
    std::string Utf8;
    bool Exact = true;
};
TExportText ExportText(std::string_view Bytes);
// The same into Utf8, whose room is kept for texts converted one after
// another; answers Exact.
bool ExportTextTo(std::string_view Bytes, std::string& Utf8);
