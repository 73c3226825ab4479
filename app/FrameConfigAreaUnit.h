#pragma once
// TFrameConfigArea: the terrestrial page. The regions on the left, ticked
// where at least one stored station belongs to them; the stations of the
// selected region on the right.

#include "app/DownloadPages.h"
#include "platform/widgets/Forms.h"

#include <memory>

class TButton;
class TDownloadProgress;
class TCheckListBox;
class TDBTvBroadcastItem;
class TCheckListFilter;
class TDBListEventRec;
class TFrameConfigStations;
class TGetTvLocalArea;
class TGroupBox;
class TLabel;
class TRegionStations;
class TStoreSteps;

class TFrameConfigArea : public TFrame, public TDownloadPages {
    Q_OBJECT

public:
    // DM must exist: the frame follows the notices of its channel list.
    explicit TFrameConfigArea(TComponent* AOwner);
    ~TFrameConfigArea() override;

    // Shows the stored regions, or downloads them when none are stored.
    void Start();

    TTabSheet* TSList;
    TGroupBox* GroupBox1;
    TCheckListFilter* EditFilter;
    TCheckListBox* ChkLbox;
    TButton* BtnRefresh;
    TGroupBox* GBoxCh;
    // In the station box while no region is chosen: what to do.
    TLabel* LabelNoRegion;

    // The stations of the selected region; made when first asked for, which the
    // frame leaves until a region is chosen: most starts show the regions alone.
    TFrameConfigStations* FrameBroadcast();
    // Their source, told the region to list (owned by the station frame).
    TRegionStations* RegionStations();
    // The station frame while it shows; nullptr else.
    TFrameConfigStations* ShownStations() const;
    // The steps the station frame stores by, now or once it is made.
    void SetStoreSteps(TStoreSteps* Steps);
    TGetTvLocalArea* GetArea() const { return getArea_.get(); }

    // Selects the region of Station (a stored terrestrial channel), lists its stations when
    // they are not listed yet, and selects Station among them.
    void ShowStation(const TDBTvBroadcastItem* Station);

    // The area code of the region whose stations the user chose last; empty when none.
    AnsiString ShownRegion() const;
    // Where the user left off: once the region list is shown, selects the region with this
    // area code and lists its stations; when it is not listed, the first ticked region
    // (one with stored stations); when there is none, nothing. Empty: nothing.
    void SetStartRegion(const AnsiString& AreaStr);

private:
    void buildForm();
    void FillList();
    void UpdateChecks();
    void ShowStations();
    // The region column grows with the window, up to its longest name.
    void layoutColumns();
    // The width the region column needs to show every name whole. Names stop
    // being measured once one needs Enough or more: the answer is then at
    // least Enough, not the exact need.
    int regionColumnNeed(int Enough) const;
    void GetComplete(TObject* Sender);
    void GetError(TObject* Sender);
    void ChkLboxClick(TObject* Sender);
    void ChkLboxClickCheck(TObject* Sender);
    void BtnRetryClick(TObject* Sender);
    void BtnRefreshClick(TObject* Sender);
    void ChannelsChanged(TObject* Sender, TObject* Arg);
    void selectStartRegion();

    TFrameConfigStations* frameBroadcast_ = nullptr;  // owned as a component
    TRegionStations* regionStations_ = nullptr;
    TStoreSteps* steps_ = nullptr;
    std::unique_ptr<TGetTvLocalArea> getArea_;
    std::unique_ptr<TDownloadProgress> progress_;
    std::unique_ptr<TDBListEventRec> channelEvents_;
    // The region to select when the list is first shown.
    AnsiString startRegion_;
};
