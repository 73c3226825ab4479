/*
 * Downloads the stations of one region and shows them as a check list whose ticks mirror the
 * stored list. Start empties the list, tells kept_ the region and starts the retriever, which
 * answers through GetComplete or GetError; either can fill the list through FillList. Clicks and
 * the two tool buttons write to the stored list, and its change notices come back through
 * channelEvents_ to SyncChecks. The items hold bare pointers to records the list box does not own.
 */
#include "app/FrameConfigBroadcastUnit.h"

#include "app/CheckListFilter.h"
#include "app/CheckListTools.h"
#include "app/DownloadPages.h"
#include "app/DownloadStatus.h"
#include "app/KeptStations.h"
#include "app/ReportError.h"
#include "app/Sjis.h"
#include "app/StationTicks.h"
#include "db/DBListEventRec.h"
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
    // Comes first because progress_ takes ReadNote and kept_ takes TSList and two controls on it,
    // which buildForm creates.
    buildForm();
    getChannels_ = new TGetTvChOnTvJapanUv;
    progress_ = new TDownloadProgress(ReadNote, getChannels_->Client());
    getChannels_->OnError = [this](TObject* Sender) { GetError(Sender); };
    getChannels_->OnComplete = [this](TObject* Sender) { GetComplete(Sender); };
    kept_ = new TKeptStations(this, TSList, {{EditFilter, false}, {ChkLboxBroadcast, true}});
    kept_->OnRetry = [this] { Start(AreaCode); };
    // Stations deleted or stored elsewhere (the channel panel) change the ticks here too.
    channelEvents_ = new TDBListEventRec(DM->TvBroadcastItems());
    channelEvents_->OnChange = [this](TObject*, TObject*) {
        SyncChecks();
        kept_->StoredChanged();
    };
    // The frame reacts to OnChange alone; these three do nothing.
    channelEvents_->OnAdd = [](TObject*, TObject*) {};
    channelEvents_->OnDelete = [](TObject*, TObject*) {};
    channelEvents_->OnClear = [](TObject*, TObject*) {};
}

TFrameConfigBroadcast::~TFrameConfigBroadcast()
{
    // Goes first: its OnChange handler calls kept_, so a notice arriving after kept_ is deleted
    // would reach a freed object.
    delete channelEvents_;
    delete kept_;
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
    ReadNote = pages.ReadNote;
    ErrorNote = pages.ErrorNote;
    BtnRetry->OnClick = [this](TObject* Sender) { BtnRetryClick(Sender); };

    TSList = MakePage(this, PCtrl, "TSList");
    const int w = TSList->Width();
    const int h = TSList->Height();
    ChkLboxBroadcast = new TCheckListBox(this);
    EditFilter = new TCheckListFilter(this, ChkLboxBroadcast);
    EditFilter->SetName("EditFilter");
    EditFilter->SetParent(TSList);
    EditFilter->SetBounds(0, 0, w, 21);
    SetAnchors(EditFilter, akLeft | akTop | akRight);

    ChkLboxBroadcast->SetName("ChkLboxBroadcast");
    ChkLboxBroadcast->SetParent(TSList);
    // The filter ends at 21 and the tools begin at h - 23, which leaves a gap of 3 on both sides
    // of the list: with h = 300 the list runs from 24 to 274 and the tools from 277 to 300.
    ChkLboxBroadcast->SetBounds(0, 24, w, h - 24 - 26);
    ChkLboxBroadcast->SetItemHeight(12);
    SetAnchors(ChkLboxBroadcast, akAll);
    ChkLboxBroadcast->OnClickCheck = [this](TObject* Sender) { ChkLboxBroadcastClickCheck(Sender); };

    Tools = new TCheckListTools(this, ChkLboxBroadcast);
    Tools->SetName("Tools");
    Tools->SetParent(TSList);
    Tools->SetBounds(0, h - 23, w, 23);
    SetAnchors(Tools, akLeft | akRight | akBottom);
    Tools->OnSelectAll = [this](TObject*) { StoreShown(true); };
    Tools->OnSelectNone = [this](TObject*) { StoreShown(false); };
    SetTabOrder({EditFilter, ChkLboxBroadcast, Tools->BtnAll, Tools->BtnNone});
    PCtrl->SetActivePage(TSRead);
}

void TFrameConfigBroadcast::Start(const AnsiString& AAreaCode)
{
    PCtrl->SetActivePage(TSRead);
    // AAreaCode can refer to AreaCode itself, since both retry handlers pass the member; clearing
    // AreaCode before this copy would lose the region.
    AreaCode = AAreaCode;
    // The items refer to the retriever's records, which the next page frees.
    ChkLboxBroadcast->Clear();
    // Must precede the download, because GetComplete and GetError use kept_ without naming the
    // region again.
    kept_->SetList(0, AreaCode);
    getChannels_->Start(AreaCode);
    // After the retriever's start: the client knows its host by then.
    progress_->Start();
}

void TFrameConfigBroadcast::Reset()
{
    PCtrl->SetActivePage(TSRead);
    HidePageTabs(PCtrl);
}

void TFrameConfigBroadcast::FillList(TDBTvBroadcastItems* Channels)
{
    ChkLboxBroadcast->BeginUpdate();
    ChkLboxBroadcast->Clear();
    for (int i = 0; i < Channels->Count(); ++i) {
        TDBTvBroadcastItem* record = Channels->Items(i);
        ChkLboxBroadcast->AddObject(kept_->ItemText(record, i), record);
    }
    // Done before EndUpdate, so that the new items first show with their stored ticks in place.
    SyncChecks();
    ChkLboxBroadcast->EndUpdate();
}

void TFrameConfigBroadcast::SyncChecks()
{
    SyncStationTicks(ChkLboxBroadcast);
}

void TFrameConfigBroadcast::StoreShown(bool Tick)
{
    try {
        StoreShownTicks(ChkLboxBroadcast, Tick);
    } catch (const std::exception& error) {
        SyncChecks();
        ReportError(error);
        return;
    }
    SyncChecks();
}

void TFrameConfigBroadcast::GetComplete(TObject* Sender)
{
    (void)Sender;
    progress_->Stop();
    // Must come before FillList, which asks kept_ for the text of each record.
    kept_->Downloaded(*getChannels_->Channels());
    FillList(getChannels_->Channels());
    PCtrl->SetActivePage(TSList);
    SelectPendingStation();
}

void TFrameConfigBroadcast::GetError(TObject* Sender)
{
    (void)Sender;
    progress_->Stop();
    // The list of the last good download stands in, under the offline line.
    if (TDBTvBroadcastItems* kept = kept_->Offline()) {
        // These records come from kept_ instead of the retriever; nothing here frees them. A null
        // result means there is no copy to show, and the error page follows.
        FillList(kept);
        PCtrl->SetActivePage(TSList);
        return;
    }
    ErrorNote->SetText(DownloadFailureText(getChannels_->Client(), getChannels_->ErrorCode, getChannels_->ErrorText));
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
    // The box has already changed when this handler runs, so its state is the wanted one: ticked
    // means add, unticked means remove.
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
        SyncChecks();
        ReportError(error);
    }
}

// Keeps one request at a time: asking for A and then B while the download runs selects only B. A
// null Station leaves an earlier request waiting.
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
    SelectStationItem(ChkLboxBroadcast, EditFilter, pendingStation_.get());
    // The request is used up whether or not the station was in the list, so a later refill does
    // not move the selection again.
    pendingStation_.reset();
}
