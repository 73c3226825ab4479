#pragma once
// What changed in a station list between the kept copy and a fresh download.
// A station is the same station when its key (ChannelNo, ChannelEx, Name)
// matches; a station whose name changed while its channel and page stayed is
// renamed, not dropped and added.

#include <vector>

class TDBTvBroadcastItems;

struct TStationChanges {
    struct Rename {
        int Fresh;  // index in the fresh list
        int Kept;   // index in the kept copy: the old name
        bool operator==(const Rename&) const = default;
    };
    std::vector<int> Added;      // indexes in the fresh list, in its order
    std::vector<int> Dropped;    // indexes in the kept copy, in its order
    std::vector<Rename> Renamed; // in the fresh list's order

    bool Empty() const { return Added.empty() && Dropped.empty() && Renamed.empty(); }
};

// Linear in the sizes of both lists. Repeats of one key pair off in order.
TStationChanges CompareStations(const TDBTvBroadcastItems& Kept, const TDBTvBroadcastItems& Fresh);
