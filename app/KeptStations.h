#pragma once
// TKeptStations: a station frame's link to the kept copies of its lists. It
// keeps every good download, marks the items that are new ("【新】") or
// renamed ("（旧名: …）") since the copy before, shows above the list the
// stored stations that the site no longer offers, each with a button that
// removes it, and gives the kept copy for offline use when a download fails.

#include "db/BroadcastKind.h"
#include "platform/core/AnsiStrings.h"

#include <functional>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

class TComponent;
class TControl;
class TDBTvBroadcastItem;
class TDBTvBroadcastItems;
class TKeptListBar;
class TStationHistory;
class TStoreSteps;
class TTabSheet;

class TKeptStations {
public:
    // The strip goes on top of ListPage; the controls of Pushed move down by
    // its height when it shows (those marked true also give up that height).
    TKeptStations(TComponent* Owner, TTabSheet* ListPage, std::vector<std::pair<TControl*, bool>> Pushed);
    ~TKeptStations();
    TKeptStations(const TKeptStations&) = delete;
    TKeptStations& operator=(const TKeptStations&) = delete;

    TKeptListBar* Bar() const { return bar_; }
    TStationHistory* History() const { return history_.get(); }

    // The list about to be downloaded: its kind, and its region for a kind listed by region.
    void SetList(TBroadcastKind Kind, std::string_view AreaCode = {});
    // A good download: keeps it, marks what changed, shows the stored stations gone.
    void Downloaded(const TDBTvBroadcastItems& Fresh);
    // A failed download: the kept copy (and the offline line), or nil when none.
    TDBTvBroadcastItems* Offline();
    // The text of the item of Record, at Index of the list last downloaded.
    AnsiString ItemText(const TDBTvBroadcastItem* Record, int Index) const;
    // The stored list changed: the strip shows only stations still stored.
    void StoredChanged();

    std::function<void()> OnRetry;
    // Where the removal of a station the site no longer lists goes as a step that can be
    // taken back; nil: removed directly. Not owned.
    TStoreSteps* StoreSteps = nullptr;

private:
    void placeBar(int OldHeight);

    std::unique_ptr<TStationHistory> history_;
    TKeptListBar* bar_;  // owned by the frame, as its other controls
    TTabSheet* page_;
    std::vector<std::pair<TControl*, bool>> pushed_;
    bool offline_ = false;
};
