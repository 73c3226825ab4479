/*
 * Derives a check list's ticks from the stored channel list and stores many ticks at once. The
 * stored list decides, by key, and not the boxes: a tick on screen that is out of date has no
 * effect on what gets stored. StoreShownTicks leaves the boxes alone, so they need
 * SyncStationTicks afterwards.
 */
#include "app/StationTicks.h"

#include "db/DBTvBroadcast.h"
#include "db/DMUnit.h"
#include "platform/widgets/CheckLst.h"
#include "platform/widgets/StdCtrls.h"

#include <vector>

void SyncStationTicks(TCheckListBox* List)
{
    TDBTvBroadcastItems* stored = DM->TvBroadcastItems();
    for (int i = 0; i < List->Count(); ++i) {
        const auto* record = static_cast<const TDBTvBroadcastItem*>(List->Objects(i));
        // An item without a record is unticked.
        List->SetChecked(i, record && stored->IndexOfKey(record) != -1);
    }
}

// With Tick true, a stored station compares true == true and is skipped, while one not stored goes
// to Add. One call therefore fills just one of the two vectors, and StoreShownTicks makes a single
// change to the list.
TShownTickChanges ShownTickChanges(TCheckListBox* List, bool Tick)
{
    TDBTvBroadcastItems* stored = DM->TvBroadcastItems();
    TShownTickChanges changes;
    for (int i : List->ShownItems()) {
        auto* record = static_cast<TDBTvBroadcastItem*>(List->Objects(i));
        // Only what changes: a stored station is never stored twice.
        if (!record || (stored->IndexOfKey(record) != -1) == Tick)
            continue;
        if (Tick)
            changes.Add.push_back(record);
        else
            changes.Remove.push_back(record);
    }
    return changes;
}

void StoreShownTicks(TCheckListBox* List, bool Tick)
{
    TDBTvBroadcastItems* stored = DM->TvBroadcastItems();
    const TShownTickChanges changes = ShownTickChanges(List, Tick);
    if (!changes.Add.empty())
        stored->AddMany(changes.Add);
    if (!changes.Remove.empty())
        stored->RemoveMany(changes.Remove);
}

bool SelectStationItem(TCheckListBox* List, TEdit* Filter, const TDBListItem* Station)
{
    for (int i = 0; i < List->Count(); ++i) {
        const auto* record = static_cast<const TDBTvBroadcastItem*>(List->Objects(i));
        if (record && record->SameKey(Station)) {
            // A station the filter hides is shown by showing the whole list.
            if (!List->Shown(i))
                Filter->SetText(AnsiString());
            // The index counts hidden items too, so it does not depend on the filter.
            List->SetItemIndex(i);
            List->MakeVisible(i);
            List->SetFocus();
            return true;
        }
    }
    return false;
}
