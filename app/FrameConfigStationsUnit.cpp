/*
 * Shows the stations a source delivers as a check list whose ticks mirror the stored list, in a
 * bare or a boxed layout. Start clears the list and starts the source, which answers through
 * GetComplete or GetError; FillList then shows the downloaded records or the kept copy. Ticks are
 * written through steps_ when SetStoreSteps has given one, else directly to the stored list.
 * Change notices from that list return through channelEvents_ to SyncChecks, wherever the change
 * was made.
 */
#include "app/FrameConfigStationsUnit.h"

#include "app/CheckListFilter.h"
#include "app/CheckListTools.h"
#include "app/DownloadStatus.h"
#include "app/KeptStations.h"
#include "app/ReportError.h"
#include "app/Sjis.h"
#include "app/StationListSource.h"
#include "app/StationTicks.h"
#include "app/StoreSteps.h"
#include "db/DBList.h"
#include "db/DBListEventRec.h"
#include "db/DBTvBroadcast.h"
#include "db/DMUnit.h"
#include "platform/widgets/Anchors.h"
#include "platform/widgets/CheckLst.h"
#include "platform/widgets/ComCtrls.h"
#include "platform/widgets/StdCtrls.h"

// Both looks hold only literals, so they are ready before any code runs; the error text passes
// through Sjis only when buildForm uses it.
const TStationListLook TStationListLook::InRegionBox{
    "FrameConfigBroadcast", 229, 339, "放送局情報を取得できませんでした", "ChkLboxBroadcast", false};
const TStationListLook TStationListLook::OnTab{
    "FrameConfigBroadcastBsCs", 320, 240, "情報を取得できませんでした", "ChkLbox", true};

// Source must not be null, as it is used at once. Look is read only during construction; boxed_
// keeps the one part needed later.
TFrameConfigStations::TFrameConfigStations(TComponent* AOwner, std::unique_ptr<TStationListSource> Source,
                                           const TStationListLook& Look)
    : TFrame(AOwner), source_(std::move(Source)), boxed_(Look.Boxed)
{
    // Must run before the helpers below are made: they take ReadNote, TSList and the controls on
    // it.
    buildForm(Look);
    progress_ = std::make_unique<TDownloadProgress>(ReadNote, source_->Client());
    source_->OnComplete = [this] { GetComplete(); };
    source_->OnError = [this] { GetError(); };
    // In the boxed layout the group box alone is handed over, because the filter, the list and the
    // tools all lie inside it.
    if (boxed_)
        kept_ = std::make_unique<TKeptStations>(this, TSList, std::vector<std::pair<TControl*, bool>>{{GBoxCh, true}});
    else
        kept_ = std::make_unique<TKeptStations>(
            this, TSList, std::vector<std::pair<TControl*, bool>>{{EditFilter, false}, {ChkLbox, true}});
    kept_->OnRetry = [this] { Start(); };
    // Stations deleted or stored elsewhere (the channel panel) change the ticks here too.
    channelEvents_ = std::make_unique<TDBListEventRec>(DM->TvBroadcastItems());
    channelEvents_->OnChange = [this](TObject*, TObject*) {
        SyncChecks();
        kept_->StoredChanged();
    };
    channelEvents_->OnAdd = [](TObject*, TObject*) {};
    channelEvents_->OnDelete = [](TObject*, TObject*) {};
    channelEvents_->OnClear = [](TObject*, TObject*) {};
}

// The notices stop first, then the strip's link and the clock, then the download.
TFrameConfigStations::~TFrameConfigStations() = default;

void TFrameConfigStations::buildForm(const TStationListLook& Look)
{
    SetName(Look.FrameName);
    SetBounds(0, 0, Look.Width, Look.Height);
    // The frame inherits TDownloadPages, so this one assignment fills all the inherited page
    // pointers and leaves the TFrame part alone. BtnRetry and PCtrl are not usable before it.
    static_cast<TDownloadPages&>(*this) = MakeDownloadPages(this, this, Sjis(Look.ErrorText));
    BtnRetry->OnClick = [this](TObject*) { Start(); };

    TSList = MakePage(this, PCtrl, "TSList");
    const int w = TSList->Width();
    const int h = TSList->Height();
    // The list is created before the filter and the tools because both take it in their
    // constructors; the tab order is set separately below.
    ChkLbox = new TCheckListBox(this);
    EditFilter = new TCheckListFilter(this, ChkLbox);
    EditFilter->SetName("EditFilter");
    ChkLbox->SetName(Look.ListName);
    ChkLbox->SetItemHeight(12);
    ChkLbox->OnClickCheck = [this](TObject* Sender) { ChkLboxClickCheck(Sender); };
    Tools = new TCheckListTools(this, ChkLbox);
    Tools->SetName("Tools");
    Tools->OnSelectAll = [this](TObject*) { StoreShown(true); };
    Tools->OnSelectNone = [this](TObject*) { StoreShown(false); };

    if (!Look.Boxed) {
        EditFilter->SetParent(TSList);
        EditFilter->SetBounds(0, 0, w, 21);
        ChkLbox->SetParent(TSList);
        ChkLbox->SetBounds(0, 24, w, h - 24 - 26);
        Tools->SetParent(TSList);
        Tools->SetBounds(0, h - 23, w, 23);
        SetTabOrder({EditFilter, ChkLbox, Tools->BtnAll, Tools->BtnNone});
    } else {
        GBoxCh = new TGroupBox(this);
        GBoxCh->SetName("GBoxCh");
        GBoxCh->SetParent(TSList);
        GBoxCh->SetBounds(0, 0, w, h);
        GBoxCh->SetCaption(Sjis("放送局一覧"));
        SetAnchors(GBoxCh, akAll);
        EditFilter->SetParent(GBoxCh);
        EditFilter->SetBounds(6, 18, w - 12, 21);
        ChkLbox->SetParent(GBoxCh);
        // Traced with w = 320 and h = 240: the list starts at 42 and is 161 high, so it ends at
        // 203. The tools run from 210 to 233 and from 96 to 314, ending 6 short of the box's right
        // edge like the list.
        ChkLbox->SetBounds(6, 18 + 21 + 3, w - 12, h - 18 - 21 - 3 - 25 - 12);
        BtnRefresh = MakeRefreshButton(this, GBoxCh, h, akLeft | akBottom);
        Tools->SetParent(GBoxCh);
        Tools->SetBounds(7 + 83 + 6, h - 25 - 6 + 1, w - 7 - 83 - 6 - 6, 23);
        SetTabOrder({EditFilter, ChkLbox, BtnRefresh, Tools->BtnAll, Tools->BtnNone});
    }
    SetAnchors(EditFilter, akLeft | akTop | akRight);
    SetAnchors(ChkLbox, akAll);
    SetAnchors(Tools, akLeft | akRight | akBottom);
    PCtrl->SetActivePage(TSRead);
}

void TFrameConfigStations::Start()
{
    Reset();
    // The items refer to the source's records, which the next page frees.
    ChkLbox->Clear();
    // Kind and region are read from the source at each start, so a retry follows the region the
    // source gives now. It must precede the download, whose handlers use kept_ without naming the
    // list again.
    kept_->SetList(source_->Kind(), source_->Region());
    source_->Start();
    // After the source's start: the client knows its host by then.
    progress_->Start();
}

void TFrameConfigStations::Reset()
{
    PCtrl->SetActivePage(TSRead);
    HidePageTabs(PCtrl);
}

void TFrameConfigStations::FillList(TDBTvBroadcastItems* Channels)
{
    ChkLbox->BeginUpdate();
    ChkLbox->Clear();
    for (int i = 0; i < Channels->Count(); ++i) {
        TDBTvBroadcastItem* record = Channels->Items(i);
        ChkLbox->AddObject(kept_->ItemText(record, i), record);
    }
    // Stored stations come up ticked, so that every tick shows what is stored.
    SyncChecks();
    ChkLbox->EndUpdate();
    PCtrl->SetActivePage(TSList);
    // Comes after the page switch, since the list is not on the active page until then.
    if (boxed_)
        FocusListAtStart(ChkLbox);
}

void TFrameConfigStations::SyncChecks()
{
    SyncStationTicks(ChkLbox);
}

// The frame and kept_ must share the same steps, so that ticks and the removal of stations go the
// same way. Steps has to outlive its use here, or be replaced by null first.
void TFrameConfigStations::SetStoreSteps(TStoreSteps* Steps)
{
    steps_ = Steps;
    kept_->StoreSteps = Steps;
}

void TFrameConfigStations::StoreShown(bool Tick)
{
    if (steps_) {
        // One step, in one transaction; a failure has been told and changed nothing.
        const TShownTickChanges changes = ShownTickChanges(ChkLbox, Tick);
        if (Tick)
            steps_->TickAll(changes.Add);
        else
            steps_->UntickAll(changes.Remove);
        // Neither call's result is looked at: the ticks are read back from the stored list, which
        // is right after success and failure alike.
        SyncChecks();
        return;
    }
    try {
        StoreShownTicks(ChkLbox, Tick);
    } catch (const std::exception&) {
        // Reading the ticks back first keeps them true however far the storing got before it
        // failed.
        SyncChecks();
        ReportError(std::current_exception());
        return;
    }
    SyncChecks();
}

void TFrameConfigStations::GetComplete()
{
    progress_->Stop();
    // Must come before FillList, which asks kept_ for the text of each record.
    kept_->Downloaded(*source_->Channels());
    FillList(source_->Channels());
    SelectPendingStation();
}

void TFrameConfigStations::GetError()
{
    progress_->Stop();
    // The list of the last good download stands in, under the offline line.
    if (TDBTvBroadcastItems* kept = kept_->Offline()) {
        // FillList also switches to the list page, so returning here skips the error page.
        FillList(kept);
        return;
    }
    ErrorNote->SetText(DownloadFailureText(source_->Client(), source_->ErrorCode(), source_->ErrorText()));
    PCtrl->SetActivePage(TSError);
}

void TFrameConfigStations::ChkLboxClickCheck(TObject*)
{
    const int i = ChkLbox->ItemIndex();
    if (i == -1)
        return;
    const bool ticked = ChkLbox->Checked(i);
    auto* record = static_cast<TDBTvBroadcastItem*>(ChkLbox->Objects(i));
    if (!record)
        return;
    if (steps_) {
        // A false result only puts the box back; unlike the direct way below, no error is reported
        // from here.
        const bool done = ticked ? steps_->Tick(record) : steps_->Untick(record);
        // The tick shows what is stored.
        if (!done)
            SyncChecks();
        return;
    }
    try {
        if (ticked)
            DM->TvBroadcastItems()->Add(record);
        else
            DM->TvBroadcastItems()->Remove(record);
    } catch (const std::exception&) {
        // The tick shows what is stored: put it back, then report.
        SyncChecks();
        ReportError(std::current_exception());
    }
}

void TFrameConfigStations::ShowStation(const TDBTvBroadcastItem* Station)
{
    if (!Station)
        return;
    // A new request replaces one still waiting, so only the last station asked for before the list
    // arrives is selected.
    pendingStation_ = std::make_unique<TDBTvBroadcastItem>();
    pendingStation_->Assign(const_cast<TDBTvBroadcastItem*>(Station));  // Assign only reads its source
    if (PCtrl->ActivePage() == TSList)
        SelectPendingStation();
}

void TFrameConfigStations::SelectPendingStation()
{
    if (!pendingStation_)
        return;
    SelectStationItem(ChkLbox, EditFilter, pendingStation_.get());
    // Dropped even if no item matched, so that a later download does not move the user's
    // selection.
    pendingStation_.reset();
}
