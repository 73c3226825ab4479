/*
 * Downloads the station list for one Kind, shows it as a tick list and writes each tick through to
 * the stored channels. Start chooses the page and sets the retriever going; GetComplete or
 * GetError ends the wait and gives FillList the fresh list, or the kept one after a failure. Ticks
 * follow the store: edits go to DM->TvBroadcastItems(), and its change notice returns through
 * channelEvents_ to set them again. List items are bare pointers to records the list does not own,
 * so it is emptied before a new download. Kind must be set before Start.
 */
#include "app/FrameConfigBroadcastBsCsUnit.h"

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
#include "retrieval/GetTvChOnTvJapanEx.h"

TFrameConfigBroadcastBsCs::TFrameConfigBroadcastBsCs(TComponent* AOwner) : TFrame(AOwner)
{
    // The controls come first: the progress display needs ReadNote, and kept_ needs TSList and
    // GBoxCh.
    buildForm();
    getChannels_ = new TGetTvOnTvJapanEx;
    progress_ = new TDownloadProgress(ReadNote, getChannels_->Client());
    getChannels_->OnComplete = [this](TObject* Sender) { GetComplete(Sender); };
    getChannels_->OnError = [this](TObject* Sender) { GetError(Sender); };
    kept_ = new TKeptStations(this, TSList, {{GBoxCh, true}});
    kept_->OnRetry = [this] { Start(); };
    // Stations deleted or stored elsewhere (the channel panel) change the ticks here too.
    channelEvents_ = new TDBListEventRec(DM->TvBroadcastItems());
    // This also runs for changes made by this frame's own ticks, so the handler must not write to
    // the store itself.
    channelEvents_->OnChange = [this](TObject*, TObject*) {
        SyncChecks();
        kept_->StoredChanged();
    };
    // The single notices do nothing, because the change handler compares the whole list with the
    // store anyway.
    channelEvents_->OnAdd = [](TObject*, TObject*) {};
    channelEvents_->OnDelete = [](TObject*, TObject*) {};
    channelEvents_->OnClear = [](TObject*, TObject*) {};
}

// The notices go first because their handler calls kept_; a store change arriving after kept_ was
// deleted would reach a dead object.
TFrameConfigBroadcastBsCs::~TFrameConfigBroadcastBsCs()
{
    delete channelEvents_;
    delete kept_;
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
    ReadNote = pages.ReadNote;
    ErrorNote = pages.ErrorNote;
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
    EditFilter = new TCheckListFilter(this, ChkLbox);
    EditFilter->SetName("EditFilter");
    EditFilter->SetParent(GBoxCh);
    EditFilter->SetBounds(6, 18, w - 12, 21);
    SetAnchors(EditFilter, akLeft | akTop | akRight);

    ChkLbox->SetName("ChkLbox");
    ChkLbox->SetParent(GBoxCh);
    // Starts at 42 and ends at h - 37, which leaves 6 pixels above the button row at h - 31.
    ChkLbox->SetBounds(6, 18 + 21 + 3, w - 12, h - 18 - 21 - 3 - 25 - 12);
    ChkLbox->SetItemHeight(12);
    SetAnchors(ChkLbox, akAll);
    ChkLbox->OnClickCheck = [this](TObject* Sender) { ChkLboxClickCheck(Sender); };

    // No action is bound to this button. It keeps its distance to the bottom
    // edge, so the page frame never cuts it.
    BtnRefresh = new TButton(this);
    BtnRefresh->SetName("BtnRefresh");
    BtnRefresh->SetParent(GBoxCh);
    BtnRefresh->SetBounds(7, h - 25 - 6, 83, 25);
    BtnRefresh->SetCaption(Sjis("再読込"));
    SetAnchors(BtnRefresh, akLeft | akBottom);

    Tools = new TCheckListTools(this, ChkLbox);
    Tools->SetName("Tools");
    Tools->SetParent(GBoxCh);
    // Starts at 96, 6 pixels right of the refresh button, and ends at w - 6, level with the list's
    // right edge. One pixel lower and two shorter than the button, it is centred on it.
    Tools->SetBounds(7 + 83 + 6, h - 25 - 6 + 1, w - 7 - 83 - 6 - 6, 23);
    SetAnchors(Tools, akLeft | akRight | akBottom);
    Tools->OnSelectAll = [this](TObject*) { StoreShown(true); };
    Tools->OnSelectNone = [this](TObject*) { StoreShown(false); };
    SetTabOrder({EditFilter, ChkLbox, BtnRefresh, Tools->BtnAll, Tools->BtnNone});

    TSZip = MakePage(this, PCtrl, "TSZip");
    Label1 = new TLabel(this);
    Label1->SetName("Label1");
    Label1->SetParent(TSZip);
    Label1->SetBounds(16, 16, 0, 0);
    Label1->SetCaption(Sjis("郵便番号を入力してください"));
    EditZip = new TEdit(this);
    EditZip->SetName("EditZip");
    EditZip->SetParent(TSZip);
    // Placed by the label's height, so the label needs its caption before this line.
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

// The pages are switched by code alone, following the state of the download; the user gets no tabs
// to change them.
void TFrameConfigBroadcastBsCs::hideTabs()
{
    for (TTabSheet* page : {TSRead, TSError, TSList, TSZip, TSZipArea})
        page->SetTabVisible(false);
}

void TFrameConfigBroadcastBsCs::Start()
{
    // Kind 4 downloads nothing: it ends on the postal code page, and neither kept_ nor the
    // retriever is told of it.
    if (Kind == 4) {
        PCtrl->SetActivePage(TSZip);
        hideTabs();
        // Chosen again after the tabs are hidden, so that this page is in front whatever hiding
        // them did to the selection.
        PCtrl->SetActivePage(TSZip);
        return;
    }
    PCtrl->SetActivePage(TSRead);
    hideTabs();
    // The items refer to the retriever's records, which the next page frees.
    ChkLbox->Clear();
    // Told before the download starts, since Downloaded and Offline are later called without
    // naming the list they are for.
    kept_->SetList(Kind);
    getChannels_->Start(Kind);
    // After the retriever's start: the client knows its host by then.
    progress_->Start();
}

// Channels may belong to the retriever or to kept_. The items point straight at its records, so it
// must outlive the list's contents.
void TFrameConfigBroadcastBsCs::FillList(TDBTvBroadcastItems* Channels)
{
    ChkLbox->BeginUpdate();
    ChkLbox->Clear();
    for (int i = 0; i < Channels->Count(); ++i) {
        TDBTvBroadcastItem* record = Channels->Items(i);
        // Set before the record is put to use: a later tick hands this same record to the store,
        // which then gets the mode with it.
        record->ModeInt = Kind;
        ChkLbox->AddObject(kept_->ItemText(record, i), record);
    }
    // Stored stations come up ticked, so that every tick shows what is stored.
    SyncChecks();
    ChkLbox->EndUpdate();
    PCtrl->SetActivePage(TSList);
    FocusListAtStart(ChkLbox);
}

void TFrameConfigBroadcastBsCs::SyncChecks()
{
    SyncStationTicks(ChkLbox);
}

// One failure abandons the run, and some stations may have been stored by then; the ticks are
// therefore read back from the store on both paths instead of being assumed.
void TFrameConfigBroadcastBsCs::StoreShown(bool Tick)
{
    try {
        StoreShownTicks(ChkLbox, Tick);
    } catch (const std::exception& error) {
        SyncChecks();
        ReportError(error);
        return;
    }
    SyncChecks();
}

void TFrameConfigBroadcastBsCs::GetComplete(TObject* Sender)
{
    (void)Sender;
    progress_->Stop();
    // kept_ learns of the new list before FillList asks it for each item's text.
    kept_->Downloaded(*getChannels_->Channels());
    FillList(getChannels_->Channels());
    // Comes last because it searches the items FillList has just added.
    SelectPendingStation();
}

void TFrameConfigBroadcastBsCs::GetError(TObject* Sender)
{
    (void)Sender;
    progress_->Stop();
    // The list of the last good download stands in, under the offline line.
    if (TDBTvBroadcastItems* kept = kept_->Offline()) {
        FillList(kept);
        return;
    }
    // Reached only when no earlier list is kept for this Kind; the retry button on this page runs
    // Start again.
    ErrorNote->SetText(DownloadFailureText(getChannels_->Client(), getChannels_->ErrorCode, getChannels_->ErrorText));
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
    // The box already has its new state here, so ticked means the station is to be stored and
    // cleared means it is to be removed.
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
        SyncChecks();
        ReportError(error);
    }
}

void TFrameConfigBroadcastBsCs::ShowStation(const TDBTvBroadcastItem* Station)
{
    if (!Station)
        return;
    // A copy is held because the selection may have to wait for a download, and the caller's
    // record need not last that long. A newer request replaces one still waiting.
    pendingStation_ = std::make_unique<TDBTvBroadcastItem>();
    pendingStation_->Assign(const_cast<TDBTvBroadcastItem*>(Station));  // Assign only reads its source
    // With the list in front the station is selected at once; otherwise the request stays until
    // GetComplete has filled the list.
    if (PCtrl->ActivePage() == TSList)
        SelectPendingStation();
}

void TFrameConfigBroadcastBsCs::SelectPendingStation()
{
    if (!pendingStation_)
        return;
    SelectStationItem(ChkLbox, EditFilter, pendingStation_.get());
    // Dropped after one try, found or not, so that a later download does not move the user's
    // selection back to it.
    pendingStation_.reset();
}
