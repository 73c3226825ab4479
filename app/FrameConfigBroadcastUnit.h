#pragma once
// TFrameConfigBroadcast: the terrestrial stations of one region as a check
// list; each tick stores the station at once, each untick deletes it.

#include "platform/widgets/Forms.h"

#include <memory>

class TButton;
class TDBTvBroadcastItems;
class TDownloadProgress;
class TKeptStations;
class TPageNote;
class TCheckListBox;
class TDBTvBroadcastItem;
class TCheckListFilter;
class TCheckListTools;
class TDBListEventRec;
class TGetTvChOnTvJapanUv;
class TPageControl;
class TPanel;
class TTabSheet;

class TFrameConfigBroadcast : public TFrame {
    Q_OBJECT

public:
    explicit TFrameConfigBroadcast(TComponent* AOwner);
    ~TFrameConfigBroadcast() override;

    // Shows the reading page and downloads the stations of the region AAreaCode.
    void Start(const AnsiString& AAreaCode);
    // Shows the reading page; the page tabs stay hidden from then on.
    void Reset();

    // The form's components (owned by the frame as their owner).
    TPageControl* PCtrl;
    TTabSheet* TSRead;
    TPanel* PanelRead;
    TTabSheet* TSError;
    TPanel* Panel1;
    TPanel* Panel2;
    TButton* BtnRetry;
    TPageNote* ReadNote;
    TPageNote* ErrorNote;
    TTabSheet* TSList;
    TCheckListFilter* EditFilter;
    TCheckListBox* ChkLboxBroadcast;
    TCheckListTools* Tools;

    TGetTvChOnTvJapanUv* GetChannels() const { return getChannels_; }
    // The kept copies of the region lists: the strip above the list, the marks.
    TKeptStations* Kept() const { return kept_; }
    // The region of the last Start, asked for again by the retry button.
    AnsiString AreaCode;

    // Selects the item of Station (a stored channel, matched by key) now when the list is
    // shown, else as soon as it arrives.
    void ShowStation(const TDBTvBroadcastItem* Station);

private:
    void buildForm();
    void FillList(TDBTvBroadcastItems* Channels);
    void GetComplete(TObject* Sender);
    void GetError(TObject* Sender);
    void BtnRetryClick(TObject* Sender);
    void ChkLboxBroadcastClickCheck(TObject* Sender);
    // Every tick back to the stored state (after a change or a storing error).
    void SyncChecks();
    void StoreShown(bool Tick);

    void SelectPendingStation();

    TGetTvChOnTvJapanUv* getChannels_;
    // A copy: the stored record may go before the list arrives.
    std::unique_ptr<TDBTvBroadcastItem> pendingStation_;
    TDownloadProgress* progress_;
    TKeptStations* kept_;
    TDBListEventRec* channelEvents_;
};
