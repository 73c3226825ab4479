#pragma once
// Adds read-back stations to the stored channel list, all in one transaction.

#include <memory>
#include <vector>

class TDBTvBroadcastItem;
class TDBTvBroadcastItems;

struct TImportCounts {
    int Added = 0;
    int AlreadyStored = 0;  // stored before, or twice in the file
};

// Adds to List (which must be loaded and mirror its table) every station that
// is not stored yet, as one transaction on the table (the list's AddMany):
// either all of them are stored or, when any statement fails, none
// (EDatabaseError reaches the caller, list and table as they were). A station
// counts as stored when one with the same channel number, second number and
// name is, as the list's own duplicate rule says.
TImportCounts ImportStations(TDBTvBroadcastItems& List,
                             const std::vector<std::unique_ptr<TDBTvBroadcastItem>>& Stations);
