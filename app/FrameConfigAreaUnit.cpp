#include "app/FrameConfigAreaUnit.h"

#include "app/CheckListFilter.h"
#include "app/DownloadPages.h"
#include "app/DownloadStatus.h"
#include "app/FrameConfigStationsUnit.h"
#include "app/ReportError.h"
#include "app/Sjis.h"
#include "app/StationListSource.h"
#include "retrieval/KeptLists.h"
#include "db/DBListEventRec.h"
#include "db/DBTvBroadcast.h"
#include "db/DBTvLocalArea.h"
#include "db/DMUnit.h"
#include "platform/widgets/Anchors.h"
#include "platform/widgets/CheckLst.h"
#include "platform/widgets/ComCtrls.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/StdCtrls.h"
#include "retrieval/GetTvLocalArea.h"

#include <QFontMetrics>
#include <QListView>
#include <QStyle>

#include <algorithm>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace {

// The region column's designed width, and the width of the window's client
// area (the window is 504 wide, frame included) at which it has it.
constexpr int RegionColumnWidth = 97;
constexpr int DefaultClientWidth = 504 - 2 * TForm::FrameWidth;

// The areas that have stored channels, in one pass over the channels: a
// search per region would read every channel once for each region.
std::unordered_set<std::string_view> areasWithChannels(const TDBTvBroadcastItems& Channels)
{
    std::unordered_set<std::string_view> areas;
    for (int i = 0; i < Channels.Count(); ++i)
        areas.insert(Channels.Items(i)->AreaStr);
    return areas;
}

}  // namespace

TFrameConfigArea::TFrameConfigArea(TComponent* AOwner) : TFrame(AOwner)
{
    buildForm();
    getArea_ = std::make_unique<TGetTvLocalArea>();
    progress_ = std::make_unique<TDownloadProgress>(ReadNote, getArea_->Client());
    getArea_->OnComplete = [this](TObject* Sender) { GetComplete(Sender); };
    getArea_->OnError = [this](TObject* Sender) { GetError(Sender); };
    channelEvents_ = std::make_unique<TDBListEventRec>(DM->TvBroadcastItems());
    channelEvents_->OnChange = [this](TObject* Sender, TObject* Arg) { ChannelsChanged(Sender, Arg); };
    channelEvents_->OnAdd = [](TObject*, TObject*) {};
    channelEvents_->OnDelete = [](TObject*, TObject*) {};
    channelEvents_->OnClear = [](TObject*, TObject*) {};
}

// The notices stop first, then the clock, then the download; the station
// frame goes with the other components.
TFrameConfigArea::~TFrameConfigArea() = default;

TFrameConfigStations* TFrameConfigArea::FrameBroadcast()
{
    if (!frameBroadcast_) {
        auto stations = std::make_unique<TRegionStations>();
        regionStations_ = stations.get();
        frameBroadcast_ = new TFrameConfigStations(this, std::move(stations), TStationListLook::InRegionBox);
        frameBroadcast_->SetVisible(false);
        frameBroadcast_->SetParent(GBoxCh);
        frameBroadcast_->SetAlign(alClient);
        frameBroadcast_->SetStoreSteps(steps_);
    }
    return frameBroadcast_;
}

TRegionStations* TFrameConfigArea::RegionStations()
{
    FrameBroadcast();
    return regionStations_;
}

TFrameConfigStations* TFrameConfigArea::ShownStations() const
{
    return frameBroadcast_ && frameBroadcast_->isVisibleTo(this) ? frameBroadcast_ : nullptr;
}

void TFrameConfigArea::SetStoreSteps(TStoreSteps* Steps)
{
    steps_ = Steps;
    if (frameBroadcast_)
        frameBroadcast_->SetStoreSteps(Steps);
}

void TFrameConfigArea::buildForm()
{
    SetName("FrameConfigArea");
    SetBounds(0, 0, 346, 327);
    static_cast<TDownloadPages&>(*this) = MakeDownloadPages(this, this, Sjis("地域情報を取得できませんでした"));
    BtnRetry->OnClick = [this](TObject* Sender) { BtnRetryClick(Sender); };

    TSList = MakePage(this, PCtrl, "TSList");
    const int w = TSList->Width();
    const int h = TSList->Height();

    GroupBox1 = new TGroupBox(this);
    GroupBox1->SetName("GroupBox1");
    GroupBox1->SetParent(TSList);
    GroupBox1->SetBounds(0, 0, RegionColumnWidth, h);
    GroupBox1->SetCaption(Sjis("地域一覧"));
    SetAnchors(GroupBox1, akLeft | akTop | akBottom);

    ChkLbox = new TCheckListBox(this);
    EditFilter = new TCheckListFilter(this, ChkLbox);
    EditFilter->SetName("EditFilter");
    EditFilter->SetParent(GroupBox1);
    EditFilter->SetBounds(6, 18, 85, 21);
    SetAnchors(EditFilter, akLeft | akTop | akRight);

    ChkLbox->SetName("ChkLbox");
    ChkLbox->SetParent(GroupBox1);
    ChkLbox->SetBounds(6, 18 + 21 + 3, 85, h - 18 - 21 - 3 - 25 - 12);
    ChkLbox->SetItemHeight(12);
    SetAnchors(ChkLbox, akAll);
    ChkLbox->OnClick = [this](TObject* Sender) { ChkLboxClick(Sender); };
    ChkLbox->OnClickCheck = [this](TObject* Sender) { ChkLboxClickCheck(Sender); };

    BtnRefresh = MakeRefreshButton(this, GroupBox1, h, akRight | akBottom);
    BtnRefresh->OnClick = [this](TObject* Sender) { BtnRefreshClick(Sender); };

    GBoxCh = new TGroupBox(this);
    GBoxCh->SetName("GBoxCh");
    GBoxCh->SetParent(TSList);
    GBoxCh->SetBounds(100, 0, w - 100, h);
    GBoxCh->SetCaption(Sjis("放送局一覧"));
    SetAnchors(GBoxCh, akAll);
    LabelNoRegion = new TLabel(this);
    LabelNoRegion->SetName("LabelNoRegion");
    LabelNoRegion->SetParent(GBoxCh);
    LabelNoRegion->SetCaption(Sjis("地域を選ぶと放送局が表示されます"));
    LabelNoRegion->SetBounds(8, 24, LabelNoRegion->Width(), LabelNoRegion->Height());
    TSList->OnResize = [this](TObject*) { layoutColumns(); };
    SetTabOrder({EditFilter, ChkLbox, BtnRefresh});
    PCtrl->SetActivePage(TSRead);
}

int TFrameConfigArea::regionColumnNeed(int Enough) const
{
    const QListView* view = ChkLbox->ListWidget();
    const QStyle* style = view->style();
    // The box with its margins, the text's margins, the scroll bar, the frames.
    const int room = style->pixelMetric(QStyle::PM_IndicatorWidth) + 16 + style->pixelMetric(QStyle::PM_ScrollBarExtent) +
                     2 * view->frameWidth() + (GroupBox1->Width() - ChkLbox->Width());
    // The longest names first: measuring a name reads its characters from the
    // font file, and once one is as wide as the column may grow the rest need
    // not be read before they are shown.
    std::vector<QString> names;
    names.reserve(static_cast<std::size_t>(ChkLbox->Count()));
    for (int i = 0; i < ChkLbox->Count(); ++i)
        names.push_back(ChkLbox->Text(i));
    std::stable_sort(names.begin(), names.end(),
                     [](const QString& A, const QString& B) { return A.size() > B.size(); });
    const QFontMetrics metrics(ChkLbox->font());
    int text = 0;
    for (const QString& name : names) {
        text = std::max(text, metrics.horizontalAdvance(name));
        if (room + text >= Enough)
            break;
    }
    return room + text;
}

void TFrameConfigArea::layoutColumns()
{
    // At the window's default width the column keeps its designed width; it
    // takes half of every pixel beyond, until the longest name fits, and never
    // more than half the page.
    const int extra = std::max(0, window()->width() - DefaultClientWidth);
    const int most = std::min(RegionColumnWidth + extra / 2, std::max(RegionColumnWidth, TSList->Width() / 2));
    const int column = std::max(RegionColumnWidth, std::min(regionColumnNeed(most), most));
    if (GroupBox1->Width() == column && GBoxCh->Left() == column + 3)
        return;
    GroupBox1->SetBounds(GroupBox1->Left(), GroupBox1->Top(), column, GroupBox1->Height());
    GBoxCh->SetBounds(column + 3, GBoxCh->Top(), TSList->Width() - column - 3, GBoxCh->Height());
}

void TFrameConfigArea::Start()
{
    PCtrl->SetActivePage(TSRead);
    HidePageTabs(PCtrl);
    if (frameBroadcast_)
        frameBroadcast_->Reset();
    // Regions that could not be stored would only bring a second message
    // after the window's notice that the stored lists were not read.
    if (DM->TvLocalAreaItems()->Count() > 0 || DM->TvLocalAreaItems()->ChangesRefused()) {
        FillList();
        return;
    }
    PCtrl->SetActivePage(TSRead);
    getArea_->Start();
    // After the retriever's start: the client knows its host by then.
    progress_->Start();
}

void TFrameConfigArea::GetComplete(TObject* Sender)
{
    (void)Sender;
    progress_->Stop();
    // The list items refer to the stored areas that are about to go.
    ChkLbox->Clear();
    TDBTvLocalAreaItems* stored = DM->TvLocalAreaItems();
    try {
        // All regions or none, in one transaction.
        stored->ReplaceAll(getArea_->Areas());
    } catch (const std::exception&) {
        // Show what is stored after all, then report.
        FillList();
        ReportError(std::current_exception());
        return;
    }
    TKeptLists().KeepAreas(*stored, Now());
    FillList();
}

void TFrameConfigArea::GetError(TObject* Sender)
{
    (void)Sender;
    progress_->Stop();
    ErrorNote->SetText(DownloadFailureText(getArea_->Client(), getArea_->ErrorCode, getArea_->ErrorText));
    PCtrl->SetActivePage(TSError);
}

void TFrameConfigArea::FillList()
{
    ChkLbox->BeginUpdate();
    ChkLbox->Clear();
    TDBTvLocalAreaItems* areas = DM->TvLocalAreaItems();
    const auto stored = areasWithChannels(*DM->TvBroadcastItems());
    for (int i = 0; i < areas->Count(); ++i) {
        TDBTvLocalAreaItem* area = areas->Items(i);
        ChkLbox->AddObject(area->Name, area);
        if (stored.count(area->AreaStr) > 0)
            ChkLbox->SetChecked(i, true);
    }
    ChkLbox->EndUpdate();
    PCtrl->SetActivePage(TSList);
    layoutColumns();
    FocusListAtStart(ChkLbox);
    selectStartRegion();
}

AnsiString TFrameConfigArea::ShownRegion() const
{
    // Not shown yet: the region that was to come back is still the user's.
    if (!startRegion_.empty())
        return startRegion_;
    return ShownStations() ? regionStations_->Region() : AnsiString();
}

void TFrameConfigArea::SetStartRegion(const AnsiString& AreaStr)
{
    startRegion_ = AreaStr;
}

void TFrameConfigArea::selectStartRegion()
{
    if (startRegion_.empty())
        return;
    const AnsiString wanted = startRegion_;
    startRegion_.clear();
    int region = -1;
    for (int i = 0; i < ChkLbox->Count() && region == -1; ++i) {
        const auto* area = static_cast<const TDBTvLocalAreaItem*>(ChkLbox->Objects(i));
        if (area && area->AreaStr == wanted)
            region = i;
    }
    // A region that is gone gives way to the first one with stored stations.
    for (int i = 0; i < ChkLbox->Count() && region == -1; ++i)
        if (ChkLbox->Checked(i))
            region = i;
    if (region == -1)
        return;
    ChkLbox->SetItemIndex(region);
    ChkLbox->MakeVisible(region);
    ShowStations();
}

void TFrameConfigArea::UpdateChecks()
{
    const auto stored = areasWithChannels(*DM->TvBroadcastItems());
    for (int i = 0; i < ChkLbox->Count(); ++i) {
        auto* area = static_cast<TDBTvLocalAreaItem*>(ChkLbox->Objects(i));
        ChkLbox->SetChecked(i, area && stored.count(area->AreaStr) > 0);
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
    RegionStations()->SetRegion(area->AreaStr);
    frameBroadcast_->Start();
    frameBroadcast_->SetVisible(true);
    LabelNoRegion->SetVisible(false);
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
    // After the retriever's start: the client knows its host by then.
    progress_->Start();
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
    if (!ChkLbox->Shown(region))
        EditFilter->SetText(AnsiString());
    // The region's stations are asked for only when another region is listed.
    if (ChkLbox->ItemIndex() != region || !frameBroadcast_ || !frameBroadcast_->Visible() ||
        regionStations_->Region() != Station->AreaStr) {
        ChkLbox->SetItemIndex(region);
        ShowStations();
    }
    frameBroadcast_->ShowStation(Station);
}
