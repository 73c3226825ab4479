#include "app/FrameConfigTvUnit.h"

#include "app/DownloadPages.h"
#include "app/FrameConfigAreaUnit.h"
#include "app/FrameConfigBroadcastBsCsUnit.h"
#include "app/ReportError.h"
#include "app/Sjis.h"
#include "db/DBTvBroadcast.h"
#include "db/DMUnit.h"
#include "listview/PanelDBListTvBroadcast.h"
#include "platform/widgets/ComCtrls.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/SplitBar.h"

#include <algorithm>
#include <cmath>

namespace {

// The split bar lies over the border, this far into the tabs and as far into the list: over
// the page control's frame and the list's bevels, not over anything the user works with.
constexpr int SplitBarReach = 3;

}  // namespace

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
    PanelChannels->OnDeleteStation = [this](TObject*, TDBTvBroadcastItem* Station) { DeleteStation(Station); };
    PanelChannels->OnShowStation = [this](TObject*, TDBTvBroadcastItem* Station) { ShowStation(Station); };

    SplitBar = new TSplitBar(this);
    SplitBar->SetParent(this);
    SplitBar->OnDrag = [this](TObject* Sender, int Top) { SplitBarDrag(Sender, Top); };
    layoutSplit();
}

TFrameConfigTv::~TFrameConfigTv()
{
    delete SplitBar;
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
    PCtrl->SetHeight(TabsHeight);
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

void TFrameConfigTv::SetSplit(double Value)
{
    split_ = std::clamp(std::isfinite(Value) ? Value : 0.5, 0.0, 1.0);
    layoutSplit();
}

void TFrameConfigTv::SetBaseHeight(int Value)
{
    baseHeight_ = Value;
    layoutSplit();
}

void TFrameConfigTv::Resize()
{
    layoutSplit();
    TFrame::Resize();
}

void TFrameConfigTv::layoutSplit()
{
    // The base class sizes the frame before the form is built.
    if (!PCtrl)
        return;
    const int extra = std::max(0, Height() - baseHeight_);
    PCtrl->SetHeight(TabsHeight + static_cast<int>(std::lround(extra * split_)));
    if (SplitBar) {
        SplitBar->SetBounds(0, PCtrl->Height() - SplitBarReach, Width(), 2 * SplitBarReach);
        SplitBar->raise();
    }
}

void TFrameConfigTv::SplitBarDrag(TObject*, int Top)
{
    const int extra = std::max(0, Height() - baseHeight_);
    // At the smallest size both parts are at their least: there is nothing to share.
    if (extra == 0)
        return;
    const int tabs = std::clamp(Top + SplitBarReach, TabsHeight, TabsHeight + extra);
    SetSplit(static_cast<double>(tabs - TabsHeight) / extra);
}

void TFrameConfigTv::ShowStation(const TDBTvBroadcastItem* Station)
{
    if (!Station)
        return;
    switch (Station->ModeInt) {
    case 0:
        PCtrl->SetActivePage(TSLocal);
        FrameArea->ShowStation(Station);
        break;
    case 1:
        PCtrl->SetActivePage(TSBSDigital);
        FrameBS->ShowStation(Station);
        break;
    case 2:
        PCtrl->SetActivePage(TSCs);
        FrameCS->ShowStation(Station);
        break;
    case 3:
        PCtrl->SetActivePage(TSE2);
        FrameE2->ShowStation(Station);
        break;
    default:
        // Cable is not offered and other kinds belong to no tab.
        break;
    }
}

void TFrameConfigTv::DeleteStation(const TDBTvBroadcastItem* Station)
{
    try {
        DM->TvBroadcastItems()->Remove(Station);
    } catch (const std::exception& error) {
        // The row is deleted first, so the list, the table and the ticks still agree.
        ReportError(error);
    }
}
