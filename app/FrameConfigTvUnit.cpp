#include "app/FrameConfigTvUnit.h"

#include "app/CheckListFilter.h"
#include "app/DownloadPages.h"
#include "app/FrameConfigAreaUnit.h"
#include "app/FrameConfigCatvUnit.h"
#include "app/FrameConfigStationsUnit.h"
#include "app/ReportError.h"
#include "app/StationListSource.h"
#include "app/StoreSteps.h"
#include "app/WindowKeys.h"
#include "db/DBTvBroadcast.h"
#include "db/DMUnit.h"
#include "listview/PanelDBListTvBroadcast.h"
#include "platform/widgets/ComCtrls.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/SplitBar.h"

#include <QApplication>
#include <QLineEdit>

#include <algorithm>
#include <cmath>

namespace {

// The split bar lies over the border, this far into the tabs and as far into the list: over
// the page control's frame and the list's bevels, not over anything the user works with.
constexpr int SplitBarReach = 3;

}  // namespace

TFrameConfigTv::TFrameConfigTv(TComponent* AOwner, TFramePages Pages) : TFrame(AOwner)
{
    buildForm();
    Steps = new TStoreSteps(DM->TvBroadcastItems(), this);
    // The keys work wherever the focus is in the window.
    addAction(Steps->ActionUndo);
    addAction(Steps->ActionRedo);

    FrameArea = new TFrameConfigArea(this);
    FrameArea->SetParent(TSLocal);
    FrameArea->SetAlign(alClient);

    if (Pages == TFramePages::All)
        MakeWaitingPages();
    // However the user comes to a waiting tab (a click, a key, a screen reader's action),
    // its list is there when it shows.
    PCtrl->OnChange = [this](TObject*) { MakeWaitingPages(); };

    PanelChannels = new TPanelDBListTvBroadcast(this);
    PanelChannels->SetParent(PanelList);
    PanelChannels->SetAlign(alClient);
    PanelChannels->OnDeleteStation = [this](TObject*, TDBTvBroadcastItem* Station) { DeleteStation(Station); };
    PanelChannels->OnShowStation = [this](TObject*, TDBTvBroadcastItem* Station) { ShowStation(Station); };
    PanelChannels->AddStepActions(Steps->ActionUndo, Steps->ActionRedo);
    FrameArea->SetStoreSteps(Steps);

    SplitBar = new TSplitBar(this);
    SplitBar->SetParent(this);
    SplitBar->OnDrag = [this](TObject* Sender, int Top) { SplitBarDrag(Sender, Top); };
    layoutSplit();

    new TWindowKeys(this, PCtrl, [this] { return ShownFilter(); });
}

QWidget* TFrameConfigTv::ShownFilter() const
{
    const TTabSheet* page = PCtrl->ActivePage();
    if (page == TSLocal) {
        // Two lists: the stations' when the focus is among them, else the regions'.
        TFrameConfigStations* stations = FrameArea->ShownStations();
        const QWidget* focus = QApplication::focusWidget();
        if (stations && stations->isVisible() && focus && stations->isAncestorOf(focus))
            return stations->EditFilter->LineEdit();
        return FrameArea->EditFilter->LineEdit();
    }
    for (const TBroadcastKindInfo& kind : BroadcastKinds())
        if (page == Page(kind.Kind))
            if (TFrameConfigStations* frame = stationFrames_[static_cast<std::size_t>(kind.Kind)])
                return frame->EditFilter->LineEdit();
    return nullptr;
}

// Every part is a component of the frame, freed with it.
TFrameConfigTv::~TFrameConfigTv() = default;

TTabSheet* TFrameConfigTv::makePage(TBroadcastKind Kind, const char* Name)
{
    TTabSheet* page = MakePage(this, PCtrl, Name);
    page->SetCaption(KindTabCaption(Kind));
    if (!KindInfo(Kind).Offered)
        page->SetTabVisible(false);
    pages_[static_cast<std::size_t>(Kind)] = page;
    return page;
}

TFrameConfigStations* TFrameConfigTv::makeStations(TBroadcastKind Kind, const char* Name)
{
    auto* frame = new TFrameConfigStations(this, std::make_unique<TKindStations>(Kind), TStationListLook::OnTab);
    frame->SetParent(Page(Kind));
    frame->SetAlign(alClient);
    frame->SetName(Name);
    frame->SetStoreSteps(Steps);
    stationFrames_[static_cast<std::size_t>(Kind)] = frame;
    return frame;
}

void TFrameConfigTv::MakeWaitingPages()
{
    if (!PagesWaiting())
        return;
    FrameBS = makeStations(TBroadcastKind::Bs, "BS");
    FrameCS = makeStations(TBroadcastKind::Cs, "CS");
    FrameE2 = makeStations(TBroadcastKind::E2, "E2");
    FrameCatv = new TFrameConfigCatv(this);
    FrameCatv->SetParent(TSCatv);
    FrameCatv->SetAlign(alClient);
    FrameCatv->SetName("Catv");
    if (started_)
        startLaterPages();
}

void TFrameConfigTv::startLaterPages()
{
    for (TFrameConfigStations* stations : {FrameBS, FrameCS, FrameE2})
        stations->Start();
    FrameCatv->Start();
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
    // The captions, and which tabs are offered, come from the kind table.
    TSLocal = makePage(TBroadcastKind::Terrestrial, "TSLocal");
    TSBSDigital = makePage(TBroadcastKind::Bs, "TSBSDigital");
    TSCs = makePage(TBroadcastKind::Cs, "TSCs");
    TSE2 = makePage(TBroadcastKind::E2, "TSE2");
    TSCatv = makePage(TBroadcastKind::Catv, "TSCatv");
    PCtrl->SetActivePage(TSLocal);

    PanelList = new TPanel(this);
    PanelList->SetName("PanelList");
    PanelList->SetParent(this);
    PanelList->SetAlign(alClient);
    PanelList->SetCaption("PanelList");
}

void TFrameConfigTv::Start()
{
    started_ = true;
    FrameArea->Start();
    if (!PagesWaiting())
        startLaterPages();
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
    const auto kind = KindOfModeInt(Station->ModeInt);
    // Cable is not offered and other numbers belong to no tab.
    if (!kind || !KindInfo(*kind).Offered)
        return;
    MakeWaitingPages();
    PCtrl->SetActivePage(Page(*kind));
    if (TFrameConfigStations* stations = stationFrames_[static_cast<std::size_t>(*kind)])
        stations->ShowStation(Station);
    else
        FrameArea->ShowStation(Station);
}

void TFrameConfigTv::DeleteStation(const TDBTvBroadcastItem* Station)
{
    // A failure is told there and changes nothing.
    Steps->Delete(Station);
}

AnsiString TFrameConfigTv::ActiveTabName() const
{
    const TTabSheet* page = PCtrl->ActivePage();
    return page ? page->Name() : AnsiString();
}

void TFrameConfigTv::ShowTab(const AnsiString& Name)
{
    for (int i = 0; i < PCtrl->PageCount(); ++i) {
        TTabSheet* page = PCtrl->Pages(i);
        if (page->Name() == Name && page->TabVisible()) {
            if (page != TSLocal)
                MakeWaitingPages();
            PCtrl->SetActivePage(page);
            return;
        }
    }
}

AnsiString TFrameConfigTv::ShownRegion() const { return FrameArea->ShownRegion(); }

void TFrameConfigTv::SetStartRegion(const AnsiString& AreaStr) { FrameArea->SetStartRegion(AreaStr); }
