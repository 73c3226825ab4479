#include "exchange/StationImport.h"

#include "db/DBTvBroadcast.h"

TImportCounts ImportStations(TDBTvBroadcastItems& List,
                             const std::vector<std::unique_ptr<TDBTvBroadcastItem>>& Stations)
{
    std::vector<TDBListItem*> sources;
    sources.reserve(Stations.size());
    for (const auto& station : Stations)
        sources.push_back(station.get());
    // One transaction for all; a station already stored, or earlier in the
    // same file, is refused (nil) and counted.
    const std::vector<TDBListItem*> added = List.AddMany(sources);
    TImportCounts counts;
    for (const TDBListItem* item : added)
        ++(item ? counts.Added : counts.AlreadyStored);
    return counts;
}
