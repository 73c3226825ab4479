#pragma once
// TStationHistory: what a station frame knows of its list beyond the latest
// download. After a good download it compares the list with the copy kept
// from the last good download (to mark new and renamed stations, and to find
// stored stations that the site no longer offers) and keeps the new list;
// after a failed one it gives the kept copy for offline use. Nothing stored
// is ever changed here.

#include "db/BroadcastKind.h"
#include "db/DBTvBroadcast.h"
#include "platform/core/DateTime.h"
#include "retrieval/KeptLists.h"
#include "retrieval/ListChanges.h"

#include <string>
#include <string_view>
#include <vector>

class TStationHistory {
public:
    explicit TStationHistory(std::string KeptFile = DefaultKeptListsPath());

    // The list the next calls are about: its kind, and its region for a kind
    // listed by region. Forgets the marks of the list before.
    void SetList(TBroadcastKind Kind, std::string_view AreaCode = {});

    // A good download of the list: marks what changed since the kept copy
    // (nothing when none was kept) and keeps Fresh as the new copy.
    void Downloaded(const TDBTvBroadcastItems& Fresh, TDateTime FetchedAt);
    // A failed download: the kept copy of the list, or nil when there is none.
    // The records live until the next call of SetList, Downloaded or Offline.
    TDBTvBroadcastItems* Offline(TDateTime& FetchedAt);

    // Marks of the last download, by index in that list.
    bool IsNew(int FreshIndex) const;
    // The name the station had in the kept copy when it was renamed; nil otherwise.
    const AnsiString* OldName(int FreshIndex) const;

    // Stations of the kept copy that the last download no longer offers (or
    // offers under a new name) and that are stored in Stored, as records of
    // the kept copy, in its order. They live until the next Downloaded.
    std::vector<const TDBTvBroadcastItem*> GoneButStored(const TDBTvBroadcastItems& Stored) const;

private:
    void forgetMarks();

    TKeptLists kept_;
    std::string key_;
    TBroadcastKind kind_ = TBroadcastKind::Terrestrial;
    TDBTvBroadcastItems previous_;  // the copy the marks were made against
    TDBTvBroadcastItems offline_;
    TStationChanges changes_;
    std::vector<char> isNew_;
    std::vector<int> renamedFrom_;  // per fresh index: kept index, or -1
};
