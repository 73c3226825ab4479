/*
 * Marks what changed between a fresh station list and the copy kept under the same key. SetList
 * has to come first, since it sets the key that Downloaded and Offline use. Downloaded fills the
 * marks by index, and IsNew, OldName and GoneButStored answer from them until they are forgotten.
 */
#include "app/StationHistory.h"

#include <algorithm>

TStationHistory::TStationHistory(std::string KeptFile) : kept_(std::move(KeptFile)) {}

// The marks go together: changes_ and renamedFrom_ hold indexes into previous_, so one left behind
// would point at records that are gone.
void TStationHistory::forgetMarks()
{
    previous_.Clear();
    changes_ = {};
    isNew_.clear();
    renamedFrom_.clear();
}

void TStationHistory::SetList(TBroadcastKind Kind, std::string_view AreaCode)
{
    kind_ = Kind;
    const std::string key = TKeptLists::StationsKey(Kind, AreaCode);
    // Setting the same list again keeps its marks.
    if (key != key_)
        forgetMarks();
    key_ = key;
}

void TStationHistory::Downloaded(const TDBTvBroadcastItems& Fresh, TDateTime FetchedAt)
{
    forgetMarks();
    TDateTime keptAt = 0;
    // The old copy must be read before KeepStations below replaces it, or Fresh would be compared
    // with itself. Without an old copy the mark vectors stay empty, and the range checks in IsNew
    // and OldName then answer false and nil.
    const bool hadCopy = kept_.ReadStations(key_, previous_, keptAt);
    if (hadCopy) {
        changes_ = CompareStations(previous_, Fresh);
        isNew_.assign(static_cast<std::size_t>(Fresh.Count()), 0);
        renamedFrom_.assign(static_cast<std::size_t>(Fresh.Count()), -1);
        for (const int i : changes_.Added)
            isNew_[static_cast<std::size_t>(i)] = 1;
        for (const auto& r : changes_.Renamed)
            renamedFrom_[static_cast<std::size_t>(r.Fresh)] = r.Kept;
    }
    kept_.KeepStations(key_, Fresh, FetchedAt);
}

TDBTvBroadcastItems* TStationHistory::Offline(TDateTime& FetchedAt)
{
    forgetMarks();
    if (!kept_.ReadStations(key_, offline_, FetchedAt))
        return nullptr;
    // Copies kept by earlier versions carry the BS digital kind for every
    // satellite list; a ticked station must be stored with the list's kind.
    for (int i = 0; i < offline_.Count(); ++i)
        offline_.Items(i)->ModeInt = ModeIntOf(kind_);
    return &offline_;
}

bool TStationHistory::IsNew(int FreshIndex) const
{
    return FreshIndex >= 0 && static_cast<std::size_t>(FreshIndex) < isNew_.size()
        && isNew_[static_cast<std::size_t>(FreshIndex)];
}

const AnsiString* TStationHistory::OldName(int FreshIndex) const
{
    if (FreshIndex < 0 || static_cast<std::size_t>(FreshIndex) >= renamedFrom_.size())
        return nullptr;
    const int kept = renamedFrom_[static_cast<std::size_t>(FreshIndex)];
    return kept < 0 ? nullptr : &previous_.Items(kept)->Name;
}

std::vector<const TDBTvBroadcastItem*> TStationHistory::GoneButStored(const TDBTvBroadcastItems& Stored) const
{
    // A renamed station counts by its kept index. Dropped {1, 6} and a rename from kept 4 sort to
    // 1, 4, 6, the order of the kept copy.
    std::vector<int> gone = changes_.Dropped;
    for (const auto& r : changes_.Renamed)
        gone.push_back(r.Kept);
    std::sort(gone.begin(), gone.end());
    std::vector<const TDBTvBroadcastItem*> result;
    for (const int i : gone) {
        const TDBTvBroadcastItem* station = previous_.Items(i);
        if (Stored.IndexOfKey(station) != -1)
            result.push_back(station);
    }
    return result;
}
