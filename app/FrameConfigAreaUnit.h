#pragma once
// TFrameConfigArea: the terrestrial page. The regions on the left, ticked
// where at least one stored station belongs to them; the stations of the
// selected region on the right.

#include "platform/widgets/Forms.h"

class TButton;
class TDownloadProgress;
class TPageNote;
class TCheckListBox;
class TDBTvBroadcastItem;
class TCheckListFilter;
class TDBListEventRec;
class TFrameConfigBroadcast;
class TGetTvLocalArea;
class TGroupBox;
class TPageControl;
class TPanel;
class TTabSheet;

class TFrameConfigArea : public TFrame {
    Q_OBJECT

public:
    // DM must exist: the frame follows the notices of its channel list.
    explicit TFrameConfigArea(TComponent* AOwner);
    ~TFrameConfigArea() override;

    // Shows the stored regions, or downloads them when none are stored.
    void Start();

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
    TGroupBox* GroupBox1;
    TCheckListFilter* EditFilter;
    TCheckListBox* ChkLbox;
    TButton* BtnRefresh;
    TGroupBox* GBoxCh;

    TFrameConfigBroadcast* FrameBroadcast() const { return frameBroadcast_; }
    TGetTvLocalArea* GetArea() const { return getArea_; }

    // Selects the region of Station (a stored terrestrial channel), lists its stations when
    // they are not listed yet, and selects Station among them.
    void ShowStation(const TDBTvBroadcastItem* Station);

private:
    void buildForm();
    void FillList();
    void UpdateChecks();
    void ShowStations();
    // The region column grows with the window, up to its longest name.
    void layoutColumns();
    int regionColumnNeed() const;
    void GetComplete(TObject* Sender);
    void GetError(TObject* Sender);
    void ChkLboxClick(TObject* Sender);
    void ChkLboxClickCheck(TObject* Sender);
    void BtnRetryClick(TObject* Sender);
    void BtnRefreshClick(TObject* Sender);
    void ChannelsChanged(TObject* Sender, TObject* Arg);

    TFrameConfigBroadcast* frameBroadcast_;
    TGetTvLocalArea* getArea_;
    TDownloadProgress* progress_;
    TDBListEventRec* channelEvents_;
};
