#pragma once
// TFrameConfigTv: the whole set-up screen. One tab per kind of broadcasting
// (terrestrial, BS digital, CS, E2, and a cable tab that is never offered) and,
// below them, every stored station.

#include "platform/widgets/Forms.h"

class TFrameConfigArea;
class TFrameConfigBroadcastBsCs;
class TPageControl;
class TPanel;
class TPanelDBListTvBroadcast;
class TTabSheet;

class TFrameConfigTv : public TFrame {
    Q_OBJECT

public:
    // DM must exist: the area frame and the channel panel follow its channel list.
    explicit TFrameConfigTv(TComponent* AOwner);
    ~TFrameConfigTv() override;

    // Starts every page and fills the channel list; once per showing of the window.
    void Start();

    TPageControl* PCtrl;
    TTabSheet* TSLocal;
    TTabSheet* TSBSDigital;
    TTabSheet* TSCs;
    TTabSheet* TSE2;
    TTabSheet* TSCatv;
    TPanel* PanelList;

    TFrameConfigArea* FrameArea;
    TFrameConfigBroadcastBsCs* FrameBS;
    TFrameConfigBroadcastBsCs* FrameCS;
    TFrameConfigBroadcastBsCs* FrameE2;
    TFrameConfigBroadcastBsCs* FrameCatv;
    TPanelDBListTvBroadcast* PanelChannels;

private:
    void buildForm();
};
