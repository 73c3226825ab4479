#pragma once
// The road between a station check list and the stored channel list: ticks
// derived from what is stored, and the ticks of many shown stations stored at
// once. The items' objects are TDBTvBroadcastItem records.

#include <vector>

class TCheckListBox;
class TDBListItem;
class TEdit;

// Ticks exactly the items whose station is stored (by key).
void SyncStationTicks(TCheckListBox* List);

// The stations of the shown items whose tick differs from Tick: to store (Tick)
// or to delete (!Tick).
struct TShownTickChanges {
    std::vector<TDBListItem*> Add;
    std::vector<const TDBListItem*> Remove;
};
TShownTickChanges ShownTickChanges(TCheckListBox* List, bool Tick);

// Stores (Tick) or deletes (!Tick) the stations of every shown item whose tick
// differs, all in one transaction: all of them or none. Errors of the stored
// list reach the caller, which derives the ticks again either way.
void StoreShownTicks(TCheckListBox* List, bool Tick);

// Selects, shows and focuses the item whose station has Station's key; a
// filter in Filter that hides it is cleared first. False when none has it.
bool SelectStationItem(TCheckListBox* List, TEdit* Filter, const TDBListItem* Station);
