#include "app/FrameConfigBroadcastUnit.h"

#include "app/DownloadPages.h"
#include "app/ReportError.h"
#include "app/Sjis.h"
#include "db/DBTvBroadcast.h"
#include "db/DMUnit.h"
#include "platform/widgets/Anchors.h"
#include "platform/widgets/CheckLst.h"
#include "platform/widgets/ComCtrls.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/StdCtrls.h"
#include "retrieval/GetTvChOnTvJapanUv.h"

TFrameConfigBroadcast::TFrameConfigBroadcast(TComponent* AOwner) : TFrame(AOwner)
{
    buildForm();
    getChannels_ = new TGetTvChOnTvJapanUv;
    getChannels_->OnError = [this](TObject* Sender) { GetError(Sender); };
    getChannels_->OnComplete = [this](TObject* Sender) { GetComplete(Sender); };
}

TFrameConfigBroadcast::~TFrameConfigBroadcast()
{
    delete getChannels_;
}

void TFrameConfigBroadcast::buildForm()
{
    SetName("FrameConfigBroadcast");
    SetBounds(0, 0, 229, 339);
    const TDownloadPages pages = MakeDownloadPages(this, this, Sjis("放送局情報を取得できませんでした"));
    PCtrl = pages.PCtrl;
    TSRead = pages.TSRead;
    PanelRead = pages.PanelRead;
    TSError = pages.TSError;
    Panel1 = pages.Panel1;
    Panel2 = pages.Panel2;
    BtnRetry = pages.BtnRetry;
    BtnRetry->OnClick = [this](TObject* Sender) { BtnRetryClick(Sender); };

    TSList = MakePage(this, PCtrl, "TSList");
    ChkLboxBroadcast = new TCheckListBox(this);
    ChkLboxBroadcast->SetName("ChkLboxBroadcast");
    ChkLboxBroadcast->SetParent(TSList);
    ChkLboxBroadcast->SetBounds(0, 0, TSList->Width(), TSList->Height());
    ChkLboxBroadcast->SetItemHeight(12);
    SetAnchors(ChkLboxBroadcast, akAll);
    ChkLboxBroadcast->OnClickCheck = [this](TObject* Sender) { ChkLboxBroadcastClickCheck(Sender); };
    PCtrl->SetActivePage(TSRead);
}

void TFrameConfigBroadcast::Start(const AnsiString& AAreaCode)
{
    PCtrl->SetActivePage(TSRead);
    AreaCode = AAreaCode;
    // The items refer to the retriever's records, which the next page frees.
    ChkLboxBroadcast->Clear();
    getChannels_->Start(AreaCode);
}

void TFrameConfigBroadcast::Reset()
{
    PCtrl->SetActivePage(TSRead);
    HidePageTabs(PCtrl);
}

void TFrameConfigBroadcast::FillList()
{
    ChkLboxBroadcast->Clear();
    TDBTvBroadcastItems* channels = getChannels_->Channels();
    for (int i = 0; i < channels->Count(); ++i) {
        TDBTvBroadcastItem* record = channels->Items(i);
        ChkLboxBroadcast->AddObject(record->Name, record);
        if (DM->TvBroadcastItems()->IndexOfKey(record) != -1)
            ChkLboxBroadcast->SetChecked(i, true);
    }
}

void TFrameConfigBroadcast::GetComplete(TObject* Sender)
{
    (void)Sender;
    FillList();
    PCtrl->SetActivePage(TSList);
    SelectPendingStation();
}

void TFrameConfigBroadcast::GetError(TObject* Sender)
{
    (void)Sender;
    PCtrl->SetActivePage(TSError);
}

void TFrameConfigBroadcast::BtnRetryClick(TObject* Sender)
{
    (void)Sender;
    Start(AreaCode);
}

void TFrameConfigBroadcast::ChkLboxBroadcastClickCheck(TObject* Sender)
{
    (void)Sender;
    const int i = ChkLboxBroadcast->ItemIndex();
    if (i == -1)
        return;
    const bool ticked = ChkLboxBroadcast->Checked(i);
    auto* record = static_cast<TDBTvBroadcastItem*>(ChkLboxBroadcast->Objects(i));
    if (!record)
        return;
    try {
        if (ticked)
            DM->TvBroadcastItems()->Add(record);
        else
            DM->TvBroadcastItems()->Remove(record);
    } catch (const std::exception& error) {
        // The tick shows what is stored: put it back, then report.
        ChkLboxBroadcast->SetChecked(i, !ticked);
        ReportError(error);
    }
}

void TFrameConfigBroadcast::ShowStation(const TDBTvBroadcastItem* Station)
{
    if (!Station)
        return;
    pendingStation_ = std::make_unique<TDBTvBroadcastItem>();
    pendingStation_->Assign(const_cast<TDBTvBroadcastItem*>(Station));  // Assign only reads its source
    if (PCtrl->ActivePage() == TSList)
        SelectPendingStation();
}

void TFrameConfigBroadcast::SelectPendingStation()
{
    if (!pendingStation_)
        return;
    for (int i = 0; i < ChkLboxBroadcast->Count(); ++i) {
        const auto* record = static_cast<TDBTvBroadcastItem*>(ChkLboxBroadcast->Objects(i));
        if (record && record->SameKey(pendingStation_.get())) {
            ChkLboxBroadcast->SetItemIndex(i);
            ChkLboxBroadcast->SetFocus();
            break;
        }
    }
    pendingStation_.reset();
}
