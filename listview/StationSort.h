#pragma once
// The order of the stored-stations list: by a column, either way. Texts sort as Japanese
// readers expect (QCollator for ja_JP: kana in 五十音 order, full- and half-width forms
// side by side), not by their code page 932 bytes; the kind sorts in the order of the tabs.
// Stations that compare equal keep their stored order.

#include <vector>

class TDBTvBroadcastItem;

struct TStationSort {
    // 0 kind, 1 region, 2 name, 3 genre; -1: the stored order.
    int Column = -1;
    bool Descending = false;

    bool Active() const { return Column >= 0; }
    bool operator==(const TStationSort&) const = default;
};

// The order after a click on the header of Column: by it ascending, or the other way round
// when the list is sorted by it already.
TStationSort NextStationSort(TStationSort Current, int Column);

// Stations in Order (unchanged when it is not active).
std::vector<TDBTvBroadcastItem*> SortStations(std::vector<TDBTvBroadcastItem*> Stations, TStationSort Order);
