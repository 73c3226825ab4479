/*
 * Sorts positions rather than records: they are ordered by kind number or by collation keys, then
 * read off into a new vector, so each key stays at its station's index. Both sorts are stable, and
 * descending order swaps the operands instead of reversing the result.
 */
#include "listview/StationSort.h"

#include "db/DBTvBroadcast.h"
#include "db/DMUnit.h"
#include "platform/core/CodePage.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QLocale>
#include <QString>

#include <algorithm>
#include <numeric>

namespace {

const QCollator& japaneseCollator()
{
    // Built on first use and shared by all later sorts.
    static const QCollator collator = [] {
        QCollator c(QLocale(QLocale::Japanese, QLocale::Japan));
        // "第2" before "第10", as people count.
        c.setNumericMode(true);
        return c;
    }();
    return collator;
}

// The kind has no text here because SortStations compares it by number.
AnsiString columnText(const TDBTvBroadcastItem* Station, int Column)
{
    switch (Column) {
    case 1:
        return Station->AreaName(*DM->TvLocalAreaItems());
    case 2:
        return Station->Name;
    case 3:
        return Station->GenreName;
    default:
        return {};
    }
}

}  // namespace

TStationSort NextStationSort(TStationSort Current, int Column)
{
    // From {2, false}, a click on column 2 gives {2, true} and one on column 1 gives {1, false}.
    if (Current.Column == Column)
        return {Column, !Current.Descending};
    return {Column, false};
}

std::vector<TDBTvBroadcastItem*> SortStations(std::vector<TDBTvBroadcastItem*> Stations, TStationSort Order)
{
    if (!Order.Active() || Stations.size() < 2)
        return Stations;
    std::vector<std::size_t> at(Stations.size());
    std::iota(at.begin(), at.end(), std::size_t{0});
    if (Order.Column == 0) {
        std::stable_sort(at.begin(), at.end(), [&](std::size_t a, std::size_t b) {
            const int ka = Stations[a]->ModeInt;
            const int kb = Stations[b]->ModeInt;
            // Numbers 2, 0, 2 descending give positions 0, 2, 1; reversing an ascending result
            // would give 2, 0, 1 and swap the equal pair.
            return Order.Descending ? kb < ka : ka < kb;
        });
    } else {
        // A key per station, made once: comparing keys is much cheaper than collating texts.
        const QCollator& collator = japaneseCollator();
        std::vector<QCollatorSortKey> keys;
        keys.reserve(Stations.size());
        for (const TDBTvBroadcastItem* s : Stations)
            keys.push_back(
                collator.sortKey(QString::fromStdString(Cp932ToUtf8Lossy(columnText(s, Order.Column)))));
        std::stable_sort(at.begin(), at.end(), [&](std::size_t a, std::size_t b) {
            return Order.Descending ? keys[b].compare(keys[a]) < 0 : keys[a].compare(keys[b]) < 0;
        });
    }
    std::vector<TDBTvBroadcastItem*> sorted;
    sorted.reserve(Stations.size());
    for (std::size_t i : at)
        sorted.push_back(Stations[i]);
    return sorted;
}
