#include "app/FormLindoraUnit.h"

#include "messages/ErrorMessages.h"
#include "app/FrameConfigTvUnit.h"
#include "app/StoreFollower.h"
#include "app/WindowSettings.h"
#include "db/DMUnit.h"
#include "listview/PanelDBListTvBroadcast.h"
#include "platform/core/Exceptions.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/AnsiQString.h"
#include "platform/widgets/Fonts.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

TFormLindora::TFormLindora(TComponent* AOwner) : TForm(AOwner)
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
    DM = new TDM;
    try {
        ConfigFrame = new TFrameConfigTv(this);
        ConfigFrame->SetParent(this);
        ConfigFrame->SetAlign(alClient);
        // At the default size the tabs have their designed height.
        ConfigFrame->SetBaseHeight(ConfigFrame->Height());
        RestoreSettings();
        follower_ = std::make_unique<TStoreFollower>(this, DM);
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
    if (!saved.Size.isValid())
        return;
    QSize size = saved.Size.expandedTo(minimumSize());
    // A size kept from a larger screen is cut to this one.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size()).expandedTo(minimumSize());
    SetBounds(Left(), Top(), size.width(), size.height());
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
