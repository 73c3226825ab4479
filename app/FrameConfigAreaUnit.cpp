#include "app/FrameConfigAreaUnit.h"

#include "app/DownloadPages.h"
#include "app/FrameConfigBroadcastUnit.h"
#include "app/ReportError.h"
#include "app/Sjis.h"
#include "db/DBList.h"
#include "db/DBTvBroadcast.h"
#include "db/DBTvLocalArea.h"
#include "db/DMUnit.h"
#include "platform/widgets/Anchors.h"
#include "platform/widgets/CheckLst.h"
#include "platform/widgets/ComCtrls.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/StdCtrls.h"
#include "retrieval/GetTvLocalArea.h"

TFrameConfigArea::TFrameConfigArea(TComponent* AOwner) : TFrame(AOwner)
{
    buildForm();
    frameBroadcast_ = new TFrameConfigBroadcast(this);
    frameBroadcast_->SetParent(GBoxCh);
    frameBroadcast_->SetAlign(alClient);
    frameBroadcast_->SetVisible(false);
    getArea_ = new TGetTvLocalArea;
    getArea_->OnComplete = [this](TObject* Sender) { GetComplete(Sender); };
    getArea_->OnError = [this](TObject* Sender) { GetError(Sender); };
    channelEvents_ = new TDBListEventRec;
    channelEvents_->OnChange = [this](TObject* Sender, TObject* Arg) { ChannelsChanged(Sender, Arg); };
    channelEvents_->OnAdd = [](TObject*, TObject*) {};
    channelEvents_->OnDelete = [](TObject*, TObject*) {};
    channelEvents_->OnClear = [](TObject*, TObject*) {};
}

TFrameConfigArea::~TFrameConfigArea()
{
    delete channelEvents_;
    delete getArea_;
    delete frameBroadcast_;
}

void TFrameConfigArea::buildForm()
{
    SetName("FrameConfigArea");
    SetBounds(0, 0, 346, 327);
    const TDownloadPages pages = MakeDownloadPages(this, this, Sjis("地域情報を取得できませんでした"));
    PCtrl = pages.PCtrl;
    TSRead = pages.TSRead;
    PanelRead = pages.PanelRead;
    TSError = pages.TSError;
    Panel1 = pages.Panel1;
    Panel2 = pages.Panel2;
    BtnRetry = pages.BtnRetry;
    BtnRetry->OnClick = [this](TObject* Sender) { BtnRetryClick(Sender); };

    TSList = MakePage(this, PCtrl, "TSList");
    const int w = TSList->Width();
    const int h = TSList->Height();

    GroupBox1 = new TGroupBox(this);
    GroupBox1->SetName("GroupBox1");
    GroupBox1->SetParent(TSList);
    GroupBox1->SetBounds(0, 0, 97, h);
    GroupBox1->SetCaption(Sjis("地域一覧"));
    SetAnchors(GroupBox1, akLeft | akTop | akBottom);

    ChkLbox = new TCheckListBox(this);
    ChkLbox->SetName("ChkLbox");
    ChkLbox->SetParent(GroupBox1);
    ChkLbox->SetBounds(6, 18, 85, h - 18 - 25 - 12);
    ChkLbox->SetItemHeight(12);
    SetAnchors(ChkLbox, akAll);
    ChkLbox->OnClick = [this](TObject* Sender) { ChkLboxClick(Sender); };
    ChkLbox->OnClickCheck = [this](TObject* Sender) { ChkLboxClickCheck(Sender); };

    BtnRefresh = new TButton(this);
    BtnRefresh->SetName("BtnRefresh");
    BtnRefresh->SetParent(GroupBox1);
    BtnRefresh->SetBounds(7, h - 25 - 6, 83, 25);
    BtnRefresh->SetCaption(Sjis("再読込"));
    SetAnchors(BtnRefresh, akRight | akBottom);
    BtnRefresh->OnClick = [this](TObject* Sender) { BtnRefreshClick(Sender); };

    GBoxCh = new TGroupBox(this);
    GBoxCh->SetName("GBoxCh");
    GBoxCh->SetParent(TSList);
    GBoxCh->SetBounds(100, 0, w - 100, h);
    GBoxCh->SetCaption(Sjis("放送局一覧"));
    SetAnchors(GBoxCh, akAll);
    PCtrl->SetActivePage(TSRead);
}

void TFrameConfigArea::Start()
{
    PCtrl->SetActivePage(TSRead);
    HidePageTabs(PCtrl);
    frameBroadcast_->Reset();
    if (DM->TvLocalAreaItems()->Count() > 0) {
        FillList();
        return;
    }
    PCtrl->SetActivePage(TSRead);
    getArea_->Start();
}

void TFrameConfigArea::GetComplete(TObject* Sender)
{
    (void)Sender;
    // The list items refer to the stored areas that are about to go.
    ChkLbox->Clear();
    TDBTvLocalAreaItems* stored = DM->TvLocalAreaItems();
    try {
        stored->DeleteAll();
        TDBTvLocalAreaItems* areas = getArea_->Areas();
        for (int i = 0; i < areas->Count(); ++i)
            stored->Add(areas->Items(i));
    } catch (const std::exception& error) {
        // Show what is stored after all, then report.
        FillList();
        ReportError(error);
        return;
    }
    FillList();
}

void TFrameConfigArea::GetError(TObject* Sender)
{
    (void)Sender;
    PCtrl->SetActivePage(TSError);
}

void TFrameConfigArea::FillList()
{
    ChkLbox->Clear();
    TDBTvLocalAreaItems* areas = DM->TvLocalAreaItems();
    TDBTvBroadcastItems* channels = DM->TvBroadcastItems();
    for (int i = 0; i < areas->Count(); ++i) {
        TDBTvLocalAreaItem* area = areas->Items(i);
        ChkLbox->AddObject(area->Name, area);
        if (channels->IndexOfAreaStr(area->AreaStr) != -1)
            ChkLbox->SetChecked(i, true);
    }
    PCtrl->SetActivePage(TSList);
}

void TFrameConfigArea::UpdateChecks()
{
    TDBTvBroadcastItems* channels = DM->TvBroadcastItems();
    for (int i = 0; i < ChkLbox->Count(); ++i) {
        auto* area = static_cast<TDBTvLocalAreaItem*>(ChkLbox->Objects(i));
        ChkLbox->SetChecked(i, area && channels->IndexOfAreaStr(area->AreaStr) != -1);
    }
}

void TFrameConfigArea::ShowStations()
{
    const int i = ChkLbox->ItemIndex();
    if (i == -1)
        return;
    auto* area = static_cast<TDBTvLocalAreaItem*>(ChkLbox->Objects(i));
    if (!area)
        return;
    frameBroadcast_->Start(area->AreaStr);
    frameBroadcast_->Reset();
    frameBroadcast_->SetVisible(true);
}

void TFrameConfigArea::ChkLboxClick(TObject* Sender)
{
    (void)Sender;
    ShowStations();
}

void TFrameConfigArea::ChkLboxClickCheck(TObject* Sender)
{
    (void)Sender;
    // A region's tick is derived from the stored stations, never chosen.
    UpdateChecks();
}

void TFrameConfigArea::BtnRetryClick(TObject* Sender)
{
    (void)Sender;
    Start();
}

void TFrameConfigArea::BtnRefreshClick(TObject* Sender)
{
    (void)Sender;
    PCtrl->SetActivePage(TSRead);
    getArea_->Start();
}

void TFrameConfigArea::ChannelsChanged(TObject* Sender, TObject* Arg)
{
    (void)Sender;
    (void)Arg;
    UpdateChecks();
}

void TFrameConfigArea::ShowStation(const TDBTvBroadcastItem* Station)
{
    if (!Station)
        return;
    int region = -1;
    for (int i = 0; i < ChkLbox->Count() && region == -1; ++i) {
        const auto* area = static_cast<TDBTvLocalAreaItem*>(ChkLbox->Objects(i));
        if (area && area->AreaStr == Station->AreaStr)
            region = i;
    }
    if (region == -1)
        return;
    // The region's stations are asked for only when another region is listed.
    if (ChkLbox->ItemIndex() != region || !frameBroadcast_->Visible() ||
        frameBroadcast_->AreaCode != Station->AreaStr) {
        ChkLbox->SetItemIndex(region);
        ShowStations();
    }
    frameBroadcast_->ShowStation(Station);
}
