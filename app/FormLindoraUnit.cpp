#include "app/FormLindoraUnit.h"

#include "messages/ErrorMessages.h"
#include "app/AfterFirstPaint.h"
#include "app/FrameConfigTvUnit.h"
#include "app/FrameConfigAreaUnit.h"
#include "app/StoreFollower.h"
#include "app/StoreSteps.h"
#include "app/WindowPlacement.h"
#include "app/WindowSettings.h"
#include "db/DBTvLocalArea.h"
#include "db/DMUnit.h"
#include "listview/PanelDBListTvBroadcast.h"
#include "platform/core/Exceptions.h"
#include "platform/widgets/AnsiQString.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/CheckLst.h"
#include "platform/widgets/ComCtrls.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/StdCtrls.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QListView>
#include <QMargins>
#include <QScreen>
#include <QStyle>
#include <QTimer>

#include <algorithm>

TFormLindora::TFormLindora(TComponent* AOwner, TWindowStart Start) : TForm(AOwner), start_(Start)
{
    buildForm();
    FormCreate(this);
}

TFormLindora::~TFormLindora()
{
    FormDestroy(this);
}

void TFormLindora::buildForm()
{
    SetName("FormLindora");
    SetCaption("FormLindora");
    SetWindowBounds(192, 114, 504, 398);
    // The window grows from its default size, never below it.
    setMinimumSize(size());
    SetColor(clBtnFace);
    // 12-pixel characters in a Japanese gothic face.
    SetFont(JapaneseGothicFont(12));
    OnShow = [this](TObject* Sender) { FormShow(Sender); };
}

void TFormLindora::FormCreate(TObject* Sender)
{
    (void)Sender;
    // The frames attach to the data module's channel list as they are made.
    DM = new TDM(start_ == TWindowStart::Whole ? TDMStart::ForChanges : TDMStart::ChannelsLater);
    try {
        ConfigFrame =
            new TFrameConfigTv(this, start_ == TWindowStart::Whole ? TFramePages::All : TFramePages::ShownFirst);
        ConfigFrame->SetParent(this);
        ConfigFrame->SetAlign(alClient);
        // At the default size the tabs have their designed height.
        ConfigFrame->SetBaseHeight(ConfigFrame->Height());
        RestoreSettings();
        follower_ = std::make_unique<TStoreFollower>(this, DM);
        if (!DM->ChannelsLoaded() || ConfigFrame->PagesWaiting()) {
            afterPaint_ = std::make_unique<TAfterFirstPaint>(this, [this] { AfterFirstPaint(); });
            // However a step comes (a key, a click, a screen reader's action), what waits is done first.
            ConfigFrame->Steps->BeforeStep = [this] { afterPaint_->RunNow(); };
        }
    } catch (...) {
        FormDestroy(this);
        throw;
    }
}

void TFormLindora::FormShow(TObject* Sender)
{
    (void)Sender;
    shown_ = true;
    ConfigFrame->Start();
    // A long list is told about once it is read.
    if (DM->ChannelsLoaded())
        NoticeLoadError();
}

void TFormLindora::AfterFirstPaint()
{
    ConfigFrame->MakeWaitingPages();
    if (!DM->ChannelsLoaded())
        LoadLongList();
}

void TFormLindora::LoadLongList()
{
    try {
        DM->LoadChannels();
    } catch (const EDatabaseError& error) {
        // As if the window could not be made: nothing of this run is kept.
        shown_ = false;
        if (Application)
            Application->HandleException(DatabaseErrorText(DatabaseErrorFacts(error, TDatabaseTask::Read)).Message());
        QCoreApplication::exit(1);
        return;
    }
    NoticeLoadError();
}

void TFormLindora::NoticeLoadError()
{
    // Said once, after the window is up: the user sees what he is told about.
    if (DM->LoadError() && !loadNoticeShown_) {
        loadNoticeShown_ = true;
        const AnsiString notice =
            DatabaseErrorText(DatabaseErrorFacts(*DM->LoadError(), TDatabaseTask::Read)).Message();
        QTimer::singleShot(0, this, [notice] {
            if (Application)
                Application->HandleException(notice);
        });
    }
}

void TFormLindora::FormDestroy(TObject* Sender)
{
    (void)Sender;
    if (ConfigFrame && shown_)
        SaveSettings();
    // No reload once the frames start to go.
    follower_.reset();
    afterPaint_.reset();
    // The frame first: its receivers detach from the channel list while it still exists.
    delete ConfigFrame;
    ConfigFrame = nullptr;
    delete DM;
    DM = nullptr;
}

void TFormLindora::RestoreSettings()
{
    const TWindowSettings saved = ReadWindowSettings();
    if (saved.Split >= 0)
        ConfigFrame->SetSplit(saved.Split);
    if (!saved.Tab.isEmpty())
        ConfigFrame->ShowTab(AnsiFromQString(saved.Tab));
    if (!saved.Region.isEmpty())
        ConfigFrame->SetStartRegion(AnsiFromQString(saved.Region));
    ConfigFrame->PanelChannels->SetSort({saved.SortColumn, saved.SortDescending});
    ConfigFrame->PanelChannels->SetColumnWidths(saved.ColumnWidths);
    const QSize wanted =
        saved.Size.isValid() ? saved.Size.expandedTo(minimumSize()) : FirstStartSize(size(), FirstStartNeeds());
    // The window with its frame lies inside the screen: a size or place kept from a larger
    // screen is moved and cut to this one.
    const QMargins frame(FrameWidth, CaptionHeight, FrameWidth, FrameWidth);
    QRect outer = QRect(QPoint(Left(), Top()), wanted).marginsAdded(frame);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        outer = PlaceInside(outer, screen->availableGeometry(), minimumSize().grownBy(frame));
    const QRect inner = outer.marginsRemoved(frame);
    SetBounds(inner.left(), inner.top(), inner.width(), inner.height());
}

TFirstStartNeeds TFormLindora::FirstStartNeeds() const
{
    TCheckListBox* regions = ConfigFrame->FrameArea->ChkLbox;
    const QListView* view = regions->ListWidget();
    const QStyle* style = view->style();
    const QFontMetrics metrics(regions->font());
    TFirstStartNeeds needs;
    needs.RowHeight = regions->RowHeight();
    // The list's page is not laid out before it shows; the list keeps its margins in the
    // group box, which takes the height of the page shown now.
    const TFrameConfigArea* area = ConfigFrame->FrameArea;
    const TTabSheet* shown = area->PCtrl->ActivePage();
    const int listHeight = (shown ? shown->Height() : area->TSList->Height()) - (area->GroupBox1->Height() - regions->Height());
    needs.RowsShown = listHeight / std::max(1, needs.RowHeight);
    // The box with its margins, the text's margins, the scroll bar, the frames.
    needs.TextRoom = regions->Width() - style->pixelMetric(QStyle::PM_IndicatorWidth) - 16 -
                     style->pixelMetric(QStyle::PM_ScrollBarExtent) - 2 * view->frameWidth();
    // Region names run up to seven wide characters; stored ones are measured as they are.
    needs.TextWanted = metrics.horizontalAdvance(QStringLiteral(u"北海道（札幌）"));
    TDBTvLocalAreaItems* areas = DM->TvLocalAreaItems();
    for (int i = 0; i < areas->Count(); ++i)
        needs.TextWanted = std::max(needs.TextWanted, metrics.horizontalAdvance(QStringFromAnsi(areas->Items(i)->Name)));
    return needs;
}

void TFormLindora::SaveSettings() const
{
    // Losing the window's size is not worth a message at closing: the next run simply
    // opens at the default size.
    TWindowSettings settings;
    settings.Size = size();
    settings.Split = ConfigFrame->Split();
    settings.Tab = QStringFromAnsi(ConfigFrame->ActiveTabName());
    settings.Region = QStringFromAnsi(ConfigFrame->ShownRegion());
    const TStationSort sort = ConfigFrame->PanelChannels->Sort();
    settings.SortColumn = sort.Column;
    settings.SortDescending = sort.Descending;
    settings.ColumnWidths = ConfigFrame->PanelChannels->ColumnWidths();
    (void)WriteWindowSettings(settings);
}
