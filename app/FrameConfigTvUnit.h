#pragma once
// TFrameConfigTv: the whole set-up screen. One tab per kind of broadcasting
// (terrestrial, BS digital, CS, E2, and a cable tab that is never offered) and,
// below them, every stored station. Taller than its default, it shares the
// extra height between the tabs and the station list at a split the user can
// drag.

#include "platform/widgets/Forms.h"

class TDBTvBroadcastItem;
class TFrameConfigArea;
class TFrameConfigBroadcastBsCs;
class TPageControl;
class TPanel;
class TPanelDBListTvBroadcast;
class TSplitBar;
class TTabSheet;

class TFrameConfigTv : public TFrame {
    Q_OBJECT

public:
    // DM must exist: the area frame and the channel panel follow its channel list.
    explicit TFrameConfigTv(TComponent* AOwner);
    ~TFrameConfigTv() override;

    // Starts every page and fills the channel list; once per showing of the window.
    void Start();

    TPageControl* PCtrl = nullptr;
    TTabSheet* TSLocal = nullptr;
    TTabSheet* TSBSDigital = nullptr;
    TTabSheet* TSCs = nullptr;
    TTabSheet* TSE2 = nullptr;
    TTabSheet* TSCatv = nullptr;
    TPanel* PanelList = nullptr;

    TFrameConfigArea* FrameArea = nullptr;
    TFrameConfigBroadcastBsCs* FrameBS = nullptr;
    TFrameConfigBroadcastBsCs* FrameCS = nullptr;
    TFrameConfigBroadcastBsCs* FrameE2 = nullptr;
    TFrameConfigBroadcastBsCs* FrameCatv = nullptr;
    TPanelDBListTvBroadcast* PanelChannels = nullptr;

    // The handle on the border between the tabs and the station list.
    TSplitBar* SplitBar = nullptr;

    // The tabs' height at the frame's smallest size.
    static constexpr int TabsHeight = 177;
    // The frame's smallest height, at which the tabs are TabsHeight high; the window sets it
    // to the frame's height at the window's default size.
    int BaseHeight() const { return baseHeight_; }
    void SetBaseHeight(int Value);
    // The share, 0 to 1, of the height beyond BaseHeight that goes to the tabs; the station
    // list has the rest.
    double Split() const { return split_; }
    void SetSplit(double Value);

    // Shows Station (a record of the stored channel list) on the tab of its kind, selected.
    void ShowStation(const TDBTvBroadcastItem* Station);
    // Removes Station from the stored list; an error is reported and the list stays as stored.
    void DeleteStation(const TDBTvBroadcastItem* Station);

protected:
    void Resize() override;

private:
    void buildForm();
    void layoutSplit();
    void SplitBarDrag(TObject* Sender, int Top);

    int baseHeight_ = 327;
    double split_ = 0.5;
};
