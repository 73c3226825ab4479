/*
 * Pairs the stations of two lists in two passes, first by channel and name, then by channel and
 * page among those still unpaired, and reports the indexes that remain. Each pass queues kept
 * indexes under a hashed key and lets fresh stations take them from the front, so a kept station
 * is paired at most once. Both lists must stay unchanged meanwhile, since the results are
 * positions in them.
 */
#include "retrieval/ListChanges.h"

#include "db/DBTvBroadcast.h"

#include <cstdint>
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

// Shifting the seed makes the order of the parts count, so channel 1 with extension 2 and the
// reverse normally hash apart. A collision costs only time, because the map still compares whole
// keys.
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

// Indexes of one list by a key, each key's repeats in list order, taken from
// the front: one map entry per key and one link per index, so that building
// and taking stay linear without a container per key.
template <class Key, class Hash>
class Queues {
public:
    // Count must exceed every index pushed, as next_ is addressed by index; -1 ends a chain.
    explicit Queues(std::size_t Count) : next_(Count, -1) { heads_.reserve(Count); }

    // Indexes must be added in descending order.
    void pushFront(const Key& K, int Index)
    {
        // An existing entry is left in place by try_emplace, so the old head becomes the new
        // index's successor. Pushing 5 and then 2 under one key gives head 2 and next_[2] = 5;
        // take then answers 2, 5 and -1.
        const auto [at, added] = heads_.try_emplace(K, Index);
        if (!added) {
            next_[static_cast<std::size_t>(Index)] = at->second;
            at->second = Index;
        }
    }

    // The first index left for K, or -1.
    int take(const Key& K)
    {
        const auto at = heads_.find(K);
        // A used-up key stays in the map with head -1, so both cases mean that nothing is left.
        if (at == heads_.end() || at->second == -1)
            return -1;
        const int index = at->second;
        at->second = next_[static_cast<std::size_t>(index)];
        return index;
    }

private:
    std::unordered_map<Key, int, Hash> heads_;
    std::vector<int> next_;
};

}  // namespace

TStationChanges CompareStations(const TDBTvBroadcastItems& Kept, const TDBTvBroadcastItems& Fresh)
{
    TStationChanges changes;
    const int keptCount = Kept.Count();
    const int freshCount = Fresh.Count();

    Queues<StationKey, KeyHash> byKey(static_cast<std::size_t>(keptCount));
    for (int i = keptCount - 1; i >= 0; --i)
        byKey.pushFront(keyOf(Kept.Items(i)), i);

    std::vector<char> keptMatched(static_cast<std::size_t>(keptCount), 0);
    std::vector<int> freshUnmatched;
    for (int i = 0; i < freshCount; ++i) {
        const int kept = byKey.take(keyOf(Fresh.Items(i)));
        if (kept != -1)
            keptMatched[static_cast<std::size_t>(kept)] = 1;
        else
            freshUnmatched.push_back(i);
    }

    // What is left on both sides may be one station under a new name.
    Queues<Place, PlaceHash> byPlace(static_cast<std::size_t>(keptCount));
    // Built only after the first pass has ended: a kept station whose own key still turns up later
    // in the fresh list must not be taken as a rename.
    for (int i = keptCount - 1; i >= 0; --i)
        if (!keptMatched[static_cast<std::size_t>(i)])
            byPlace.pushFront(placeOf(Kept.Items(i)), i);
    // Kept "A" and fresh "B", both on channel 21, extension 0, page 3, become one rename. Had the
    // page changed as well, they would be one added and one dropped; a changed page alone is not
    // reported, since the first pass ignores it.
    for (const int i : freshUnmatched) {
        const int kept = byPlace.take(placeOf(Fresh.Items(i)));
        if (kept != -1) {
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
