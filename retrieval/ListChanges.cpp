#include "retrieval/ListChanges.h"

#include "db/DBTvBroadcast.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <string_view>
#include <unordered_map>

namespace {

struct StationKey {
    std::int32_t ChannelNo;
    std::int32_t ChannelEx;
    std::string_view Name;
    bool operator==(const StationKey&) const = default;
};

struct Place {
    std::int32_t ChannelNo;
    std::int32_t ChannelEx;
    std::int32_t PageNo;
    bool operator==(const Place&) const = default;
};

std::size_t mix(std::size_t seed, std::size_t value)
{
    return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

struct KeyHash {
    std::size_t operator()(const StationKey& k) const
    {
        return mix(mix(std::hash<std::string_view>{}(k.Name), std::hash<std::int32_t>{}(k.ChannelNo)),
                   std::hash<std::int32_t>{}(k.ChannelEx));
    }
};

struct PlaceHash {
    std::size_t operator()(const Place& p) const
    {
        return mix(mix(std::hash<std::int32_t>{}(p.ChannelNo), std::hash<std::int32_t>{}(p.ChannelEx)),
                   std::hash<std::int32_t>{}(p.PageNo));
    }
};

StationKey keyOf(const TDBTvBroadcastItem* s)
{
    return {s->ChannelNo, s->ChannelEx, s->Name};
}

Place placeOf(const TDBTvBroadcastItem* s)
{
    return {s->ChannelNo, s->ChannelEx, s->PageNo};
}

}  // namespace

TStationChanges CompareStations(const TDBTvBroadcastItems& Kept, const TDBTvBroadcastItems& Fresh)
{
    TStationChanges changes;
    const int keptCount = Kept.Count();
    const int freshCount = Fresh.Count();

    // Kept stations by key, each key's repeats in list order.
    std::unordered_map<StationKey, std::deque<int>, KeyHash> byKey;
    byKey.reserve(static_cast<std::size_t>(keptCount));
    for (int i = 0; i < keptCount; ++i)
        byKey[keyOf(Kept.Items(i))].push_back(i);

    std::vector<char> keptMatched(static_cast<std::size_t>(keptCount), 0);
    std::vector<int> freshUnmatched;
    for (int i = 0; i < freshCount; ++i) {
        const auto found = byKey.find(keyOf(Fresh.Items(i)));
        if (found != byKey.end() && !found->second.empty()) {
            keptMatched[static_cast<std::size_t>(found->second.front())] = 1;
            found->second.pop_front();
        } else {
            freshUnmatched.push_back(i);
        }
    }

    // What is left on both sides may be one station under a new name.
    std::unordered_map<Place, std::deque<int>, PlaceHash> byPlace;
    for (int i = 0; i < keptCount; ++i)
        if (!keptMatched[static_cast<std::size_t>(i)])
            byPlace[placeOf(Kept.Items(i))].push_back(i);
    for (const int i : freshUnmatched) {
        const auto found = byPlace.find(placeOf(Fresh.Items(i)));
        if (found != byPlace.end() && !found->second.empty()) {
            const int kept = found->second.front();
            found->second.pop_front();
            keptMatched[static_cast<std::size_t>(kept)] = 1;
            changes.Renamed.push_back({i, kept});
        } else {
            changes.Added.push_back(i);
        }
    }
    for (int i = 0; i < keptCount; ++i)
        if (!keptMatched[static_cast<std::size_t>(i)])
            changes.Dropped.push_back(i);
    return changes;
}
