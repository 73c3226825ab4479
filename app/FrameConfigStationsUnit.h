#pragma once
// TFrameConfigStations: the stations of one list as a check list; each tick
// stores the station at once, each untick deletes it. What it lists comes from
// its source: the terrestrial stations of the region the area frame selects,
// or the stations of one satellite kind. A good download is kept, and the
// kept copy stands in when a download fails.

#include "app/DownloadPages.h"
#include "platform/widgets/Forms.h"

#include <memory>

class TButton;
class TCheckListBox;
class TCheckListFilter;
class TCheckListTools;
class TDBListEventRec;
class TDBTvBroadcastItem;
class TDBTvBroadcastItems;
class TDownloadProgress;
class TGroupBox;
class TKeptStations;
class TStationListSource;
class TStoreSteps;

// How the frame looks where it is placed.
struct TStationListLook {
    const char* FrameName;
    int Width, Height;      // the designed size
    const char* ErrorText;  // the error page's caption (UTF-8)
    const char* ListName;   // the check list's component name
    // In a group box of its own with a "再読込" button, the list taking the
    // focus when it is the first list shown; else bare, inside its owner's box.
    bool Boxed;

    // The stations of the area frame's region, inside its station box.
    static const TStationListLook InRegionBox;
    // The whole page of a tab.
    static const TStationListLook OnTab;
};

class TFrameConfigStations : public TFrame, public TDownloadPages {
    Q_OBJECT

public:
    TFrameConfigStations(TComponent* AOwner, std::unique_ptr<TStationListSource> Source, const TStationListLook& Look);
    ~TFrameConfigStations() override;

    // Shows the reading page and downloads the list of the source.
    void Start();
    // Shows the reading page; the page tabs stay hidden from then on.
    void Reset();

    TStationListSource* Source() const { return source_.get(); }
    // The kept copies of this frame's lists: the strip above the list, the marks.
    TKeptStations* Kept() const { return kept_.get(); }

    // Selects the item of Station (a stored channel, matched by key) now when the list is
    // shown, else as soon as it arrives.
    void ShowStation(const TDBTvBroadcastItem* Station);

    // Where ticks, unticks and the removal of stations the site no longer lists go, as
    // steps the user can take back; nil (the default): straight to the stored list.
    // Not owned.
    void SetStoreSteps(TStoreSteps* Steps);

    // The form's components besides the download pages (owned by the frame as their owner).
    TTabSheet* TSList = nullptr;
    TGroupBox* GBoxCh = nullptr;  // boxed only
    TCheckListFilter* EditFilter = nullptr;
    TCheckListBox* ChkLbox = nullptr;
    TButton* BtnRefresh = nullptr;  // boxed only; no action is bound to it
    TCheckListTools* Tools = nullptr;

private:
    void buildForm(const TStationListLook& Look);
    void FillList(TDBTvBroadcastItems* Channels);
    void GetComplete();
    void GetError();
    void ChkLboxClickCheck(TObject* Sender);
    // Every tick back to the stored state (after a change or a storing error).
    void SyncChecks();
    void StoreShown(bool Tick);
    void SelectPendingStation();

    std::unique_ptr<TStationListSource> source_;
    TStoreSteps* steps_ = nullptr;
    bool boxed_ = false;
    // A copy: the stored record may go before the list arrives.
    std::unique_ptr<TDBTvBroadcastItem> pendingStation_;
    std::unique_ptr<TDownloadProgress> progress_;
    std::unique_ptr<TKeptStations> kept_;
    std::unique_ptr<TDBListEventRec> channelEvents_;
};
