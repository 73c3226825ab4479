#include "app/FrameConfigTvUnit.h"

#include "app/DownloadPages.h"
#include "app/FrameConfigAreaUnit.h"
#include "app/FrameConfigBroadcastBsCsUnit.h"
#include "app/Sjis.h"
#include "listview/PanelDBListTvBroadcast.h"
#include "platform/widgets/ComCtrls.h"
#include "platform/widgets/Panel.h"

TFrameConfigTv::TFrameConfigTv(TComponent* AOwner) : TFrame(AOwner)
{
    buildForm();

    FrameArea = new TFrameConfigArea(this);
    FrameArea->SetParent(TSLocal);
    FrameArea->SetAlign(alClient);

    const auto makeFrame = [this](TTabSheet* Page, std::uint8_t Kind, const char* Name) {
        auto* frame = new TFrameConfigBroadcastBsCs(this);
        frame->SetParent(Page);
        frame->SetAlign(alClient);
        frame->Kind = Kind;
        frame->SetName(Name);
        return frame;
    };
    FrameBS = makeFrame(TSBSDigital, 1, "BS");
    FrameCS = makeFrame(TSCs, 2, "CS");
    FrameE2 = makeFrame(TSE2, 3, "E2");
    FrameCatv = makeFrame(TSCatv, 4, "Catv");

    PanelChannels = new TPanelDBListTvBroadcast(this);
    PanelChannels->SetParent(PanelList);
    PanelChannels->SetAlign(alClient);
}

TFrameConfigTv::~TFrameConfigTv()
{
    delete PanelChannels;
    delete FrameCatv;
    delete FrameE2;
    delete FrameCS;
    delete FrameBS;
    delete FrameArea;
}

void TFrameConfigTv::buildForm()
{
    SetName("FrameConfigTv");
    SetBounds(0, 0, 503, 327);
    PCtrl = new TPageControl(this);
    PCtrl->SetName("PCtrl");
    PCtrl->SetParent(this);
    PCtrl->SetHeight(177);
    PCtrl->SetAlign(alTop);
    TSLocal = MakePage(this, PCtrl, "TSLocal");
    TSLocal->SetCaption(Sjis("地上波放送"));
    TSBSDigital = MakePage(this, PCtrl, "TSBSDigital");
    TSBSDigital->SetCaption(Sjis("BSデジタル"));
    TSCs = MakePage(this, PCtrl, "TSCs");
    TSCs->SetCaption("CS");
    TSE2 = MakePage(this, PCtrl, "TSE2");
    TSE2->SetCaption(Sjis("E2byスカパー"));
    TSCatv = MakePage(this, PCtrl, "TSCatv");
    TSCatv->SetCaption("CATV");
    // Cable is not offered: its tab stays hidden.
    TSCatv->SetTabVisible(false);
    PCtrl->SetActivePage(TSLocal);

    PanelList = new TPanel(this);
    PanelList->SetName("PanelList");
    PanelList->SetParent(this);
    PanelList->SetAlign(alClient);
    PanelList->SetCaption("PanelList");
}

void TFrameConfigTv::Start()
{
    FrameArea->Start();
    FrameBS->Start();
    FrameCS->Start();
    FrameE2->Start();
    FrameCatv->Start();
    PanelChannels->Start();
}
