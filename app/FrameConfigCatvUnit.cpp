/*
 * Lays out a page that asks for a postal code; the constructor builds it once, and Start only
 * brings it forward, leaving typed text alone.
 */
#include "app/FrameConfigCatvUnit.h"

#include "app/DownloadPages.h"
#include "app/Sjis.h"
#include "platform/widgets/ComCtrls.h"
#include "platform/widgets/StdCtrls.h"

TFrameConfigCatv::TFrameConfigCatv(TComponent* AOwner) : TFrame(AOwner)
{
    buildForm();
}

void TFrameConfigCatv::buildForm()
{
    SetName("FrameConfigCatv");
    SetBounds(0, 0, 320, 240);
    PCtrl = MakeFlatPageControl(this, this);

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
    BtnZipOk = new TButton(this);
    BtnZipOk->SetName("BtnZipOk");
    BtnZipOk->SetParent(TSZip);
    // Two above the edit box and 5 taller, so their middles nearly agree: an edit from 36 to 56
    // gets a button from 34 to 59.
    BtnZipOk->SetBounds(16 + 105 + 8, EditZip->Top() - 2, 75, 25);
    BtnZipOk->SetCaption(Sjis("次へ"));

    TSZipArea = MakePage(this, PCtrl, "TSZipArea");
    PCtrl->SetActivePage(TSZip);
}

void TFrameConfigCatv::Start()
{
    PCtrl->SetActivePage(TSZip);
    HidePageTabs(PCtrl);
}
