#include "app/FrameConfigBroadcastBsCsUnit.h"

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
#include "retrieval/GetTvChOnTvJapanEx.h"

TFrameConfigBroadcastBsCs::TFrameConfigBroadcastBsCs(TComponent* AOwner) : TFrame(AOwner)
{
    buildForm();
    getChannels_ = new TGetTvOnTvJapanEx;
    getChannels_->OnComplete = [this](TObject* Sender) { GetComplete(Sender); };
    getChannels_->OnError = [this](TObject* Sender) { GetError(Sender); };
}

TFrameConfigBroadcastBsCs::~TFrameConfigBroadcastBsCs()
{
    delete getChannels_;
}

void TFrameConfigBroadcastBsCs::buildForm()
{
    SetName("FrameConfigBroadcastBsCs");
    SetBounds(0, 0, 320, 240);
    const TDownloadPages pages = MakeDownloadPages(this, this, Sjis("情報を取得できませんでした"));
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
    GBoxCh = new TGroupBox(this);
    GBoxCh->SetName("GBoxCh");
    GBoxCh->SetParent(TSList);
    GBoxCh->SetBounds(0, 0, w, h);
    GBoxCh->SetCaption(Sjis("放送局一覧"));
    SetAnchors(GBoxCh, akAll);

    ChkLbox = new TCheckListBox(this);
    ChkLbox->SetName("ChkLbox");
    ChkLbox->SetParent(GBoxCh);
    ChkLbox->SetBounds(6, 18, w - 12, h - 18 - 25 - 12);
    ChkLbox->SetItemHeight(12);
    SetAnchors(ChkLbox, akAll);
    ChkLbox->OnClickCheck = [this](TObject* Sender) { ChkLboxClickCheck(Sender); };

    // No action is bound to this button.
    BtnRefresh = new TButton(this);
    BtnRefresh->SetName("BtnRefresh");
    BtnRefresh->SetParent(GBoxCh);
    BtnRefresh->SetBounds(7, h - 25 - 6, 83, 25);
    BtnRefresh->SetCaption(Sjis("再読込"));
    SetAnchors(BtnRefresh, 0);

    TSZip = MakePage(this, PCtrl, "TSZip");
    Label1 = new TLabel(this);
    Label1->SetName("Label1");
    Label1->SetParent(TSZip);
    Label1->SetBounds(16, 16, 0, 0);
    Label1->SetCaption(Sjis("郵便番号を入力してください"));
    EditZip = new TEdit(this);
    EditZip->SetName("EditZip");
    EditZip->SetParent(TSZip);
    EditZip->SetBounds(16, 16 + Label1->Height() + 8, 105, 20);
    // Neither the edit box nor this button acts on the postal code.
    BtnZipOk = new TButton(this);
    BtnZipOk->SetName("BtnZipOk");
    BtnZipOk->SetParent(TSZip);
    BtnZipOk->SetBounds(16 + 105 + 8, EditZip->Top() - 2, 75, 25);
    BtnZipOk->SetCaption(Sjis("次へ"));

    TSZipArea = MakePage(this, PCtrl, "TSZipArea");
    PCtrl->SetActivePage(TSRead);
}

void TFrameConfigBroadcastBsCs::hideTabs()
{
    for (TTabSheet* page : {TSRead, TSError, TSList, TSZip, TSZipArea})
        page->SetTabVisible(false);
}

void TFrameConfigBroadcastBsCs::Start()
{
    if (Kind == 4) {
        PCtrl->SetActivePage(TSZip);
        hideTabs();
        PCtrl->SetActivePage(TSZip);
        return;
    }
    PCtrl->SetActivePage(TSRead);
    hideTabs();
    // The items refer to the retriever's records, which the next page frees.
    ChkLbox->Clear();
    getChannels_->Start(Kind);
}

void TFrameConfigBroadcastBsCs::FillList()
{
    ChkLbox->Clear();
    TDBTvBroadcastItems* channels = getChannels_->Channels();
    for (int i = 0; i < channels->Count(); ++i) {
        TDBTvBroadcastItem* record = channels->Items(i);
        record->ModeInt = Kind;
        // Stored or not, every station comes up unticked.
        ChkLbox->AddObject(record->Name, record);
    }
    PCtrl->SetActivePage(TSList);
}

void TFrameConfigBroadcastBsCs::GetComplete(TObject* Sender)
{
    (void)Sender;
    FillList();
    SelectPendingStation();
}

void TFrameConfigBroadcastBsCs::GetError(TObject* Sender)
{
    (void)Sender;
    PCtrl->SetActivePage(TSError);
}

void TFrameConfigBroadcastBsCs::BtnRetryClick(TObject* Sender)
{
    (void)Sender;
    Start();
}

void TFrameConfigBroadcastBsCs::ChkLboxClickCheck(TObject* Sender)
{
    (void)Sender;
    const int i = ChkLbox->ItemIndex();
    if (i == -1)
        return;
    const bool ticked = ChkLbox->Checked(i);
    auto* record = static_cast<TDBTvBroadcastItem*>(ChkLbox->Objects(i));
    if (!record)
        return;
    try {
        if (ticked)
            DM->TvBroadcastItems()->Add(record);
        else
            DM->TvBroadcastItems()->Remove(record);
    } catch (const std::exception& error) {
        // The tick shows what is stored: put it back, then report.
        ChkLbox->SetChecked(i, !ticked);
        ReportError(error);
    }
}

void TFrameConfigBroadcastBsCs::ShowStation(const TDBTvBroadcastItem* Station)
{
    if (!Station)
        return;
    pendingStation_ = std::make_unique<TDBTvBroadcastItem>();
    pendingStation_->Assign(const_cast<TDBTvBroadcastItem*>(Station));  // Assign only reads its source
    if (PCtrl->ActivePage() == TSList)
        SelectPendingStation();
}

void TFrameConfigBroadcastBsCs::SelectPendingStation()
{
    if (!pendingStation_)
        return;
    for (int i = 0; i < ChkLbox->Count(); ++i) {
        const auto* record = static_cast<TDBTvBroadcastItem*>(ChkLbox->Objects(i));
        if (record && record->SameKey(pendingStation_.get())) {
            ChkLbox->SetItemIndex(i);
            ChkLbox->SetFocus();
            break;
        }
    }
    pendingStation_.reset();
}
