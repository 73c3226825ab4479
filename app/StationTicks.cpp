#include "app/StationTicks.h"

#include "db/DBTvBroadcast.h"
#include "db/DMUnit.h"
#include "platform/widgets/CheckLst.h"

#include <vector>

void SyncStationTicks(TCheckListBox* List)
{
    TDBTvBroadcastItems* stored = DM->TvBroadcastItems();
    for (int i = 0; i < List->Count(); ++i) {
        const auto* record = static_cast<const TDBTvBroadcastItem*>(List->Objects(i));
        List->SetChecked(i, record && stored->IndexOfKey(record) != -1);
    }
}

void StoreShownTicks(TCheckListBox* List, bool Tick)
{
    TDBTvBroadcastItems* stored = DM->TvBroadcastItems();
    std::vector<TDBListItem*> records;
    for (int i : List->ShownItems()) {
        auto* record = static_cast<TDBTvBroadcastItem*>(List->Objects(i));
        // Only what changes: a stored station is never stored twice.
        if (record && (stored->IndexOfKey(record) != -1) != Tick)
            records.push_back(record);
    }
    if (records.empty())
        return;
    // One by one, undoing what went through when one fails.
    std::vector<TDBListItem*> done;
    try {
        for (TDBListItem* record : records) {
            if (Tick)
                stored->Add(static_cast<TDBTvBroadcastItem*>(record));
            else
                stored->Remove(record);
            done.push_back(record);
        }
    } catch (...) {
        for (TDBListItem* record : done) {
            try {
                if (Tick)
                    stored->Remove(record);
                else
                    stored->Add(static_cast<TDBTvBroadcastItem*>(record));
            } catch (...) {
            }
        }
        throw;
    }
}
