#pragma once
// TFrameConfigBroadcastBsCs: the page of one kind of non-terrestrial
// broadcasting. Kinds 1 to 3 (BS digital, CS, E2) list that kind's stations to
// tick; kind 4 (cable) only asks for a postal code.

#include "platform/widgets/Forms.h"

#include <cstdint>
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
class TEdit;
class TGetTvOnTvJapanEx;
class TGroupBox;
class TLabel;
class TPageControl;
class TPanel;
class TTabSheet;

class TFrameConfigBroadcastBsCs : public TFrame {
    Q_OBJECT

public:
    explicit TFrameConfigBroadcastBsCs(TComponent* AOwner);
    ~TFrameConfigBroadcastBsCs() override;

    // Kinds 1 to 3: shows the reading page and downloads the list; kind 4:
    // shows the postal-code page.
    void Start();

    // 1 BS digital, 2 CS, 3 E2, 4 CATV; set by the creator right after creation.
    std::uint8_t Kind = 0;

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
    TGroupBox* GBoxCh;
    TCheckListFilter* EditFilter;
    TCheckListBox* ChkLbox;
    TButton* BtnRefresh;
    TCheckListTools* Tools;
    TTabSheet* TSZip;
    TLabel* Label1;
    TEdit* EditZip;
    TButton* BtnZipOk;
    TTabSheet* TSZipArea;

    TGetTvOnTvJapanEx* GetChannels() const { return getChannels_; }
    // The kept copies of this frame's list: the strip above the list, the marks.
    TKeptStations* Kept() const { return kept_; }

    // Selects the item of Station (a stored channel, matched by key) now when the list is
    // shown, else as soon as it arrives.
    void ShowStation(const TDBTvBroadcastItem* Station);

private:
    void buildForm();
    void hideTabs();
    void FillList(TDBTvBroadcastItems* Channels);
    void GetComplete(TObject* Sender);
    void GetError(TObject* Sender);
    void BtnRetryClick(TObject* Sender);
    void ChkLboxClickCheck(TObject* Sender);
    // Every tick back to the stored state (after a change or a storing error).
    void SyncChecks();
    void StoreShown(bool Tick);

    void SelectPendingStation();

    TGetTvOnTvJapanEx* getChannels_;
    // A copy: the stored record may go before the list arrives.
    std::unique_ptr<TDBTvBroadcastItem> pendingStation_;
    TDownloadProgress* progress_;
    TKeptStations* kept_;
    TDBListEventRec* channelEvents_;
};
