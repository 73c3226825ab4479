#pragma once
// TFrameConfigCatv: the cable page, which only asks for a postal code; neither
// the edit box nor its button acts on it. Its tab is never offered.

#include "platform/widgets/Forms.h"

class TButton;
class TEdit;
class TLabel;
class TPageControl;
class TTabSheet;

class TFrameConfigCatv : public TFrame {
    Q_OBJECT

public:
    explicit TFrameConfigCatv(TComponent* AOwner);

    // Shows the postal-code page; the page tabs stay hidden from then on.
    void Start();

    TPageControl* PCtrl;
    TTabSheet* TSZip;
    TLabel* Label1;
    TEdit* EditZip;
    TButton* BtnZipOk;
    TTabSheet* TSZipArea;

private:
    void buildForm();
};
