#include "app/FormLindoraUnit.h"

#include "app/FrameConfigTvUnit.h"
#include "db/DMUnit.h"
#include "platform/widgets/Fonts.h"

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
    } catch (...) {
        FormDestroy(this);
        throw;
    }
}

void TFormLindora::FormShow(TObject* Sender)
{
    (void)Sender;
    ConfigFrame->Start();
}

void TFormLindora::FormDestroy(TObject* Sender)
{
    (void)Sender;
    // The frame first: its receivers detach from the channel list while it still exists.
    delete ConfigFrame;
    ConfigFrame = nullptr;
    delete DM;
    DM = nullptr;
}
