/*
 * Lays out two buttons and a count for a check list. A click is only passed on through OnSelectAll
 * or OnSelectNone; the list's Changed signal is what brings the count up to date, after which the
 * label is placed again.
 */
#include "app/CheckListTools.h"

#include "app/Sjis.h"
#include "platform/widgets/CheckLst.h"
#include "platform/widgets/StdCtrls.h"

namespace {

constexpr int ButtonWidth = 75;
constexpr int Gap = 4;

}  // namespace

TCheckListTools::TCheckListTools(TComponent* AOwner, TCheckListBox* List) : TControl(AOwner), list_(List)
{
    BtnAll = new TButton(this);
    BtnAll->SetName("BtnAll");
    BtnAll->SetParent(this);
    BtnAll->SetCaption(Sjis("すべて選択"));
    BtnAll->OnClick = [this](TObject*) { Fire(OnSelectAll, this); };
    BtnNone = new TButton(this);
    BtnNone->SetName("BtnNone");
    BtnNone->SetParent(this);
    BtnNone->SetCaption(Sjis("すべて解除"));
    BtnNone->OnClick = [this](TObject*) { Fire(OnSelectNone, this); };
    LabelCount = new TLabel(this);
    LabelCount->SetName("LabelCount");
    LabelCount->SetParent(this);
    connect(list_, &TCheckListBox::Changed, this, [this] { updateCount(); });
    // Two buttons of 75, three gaps of 4 and 90 for the count make 252.
    SetBounds(0, 0, 2 * ButtonWidth + 3 * Gap + 90, 22);
    updateCount();
}

AnsiString TCheckListTools::CountText(int Ticked, int Shown)
{
    return IntToStr(Ticked) + " / " + IntToStr(Shown) + Sjis(" 局を選択");
}

void TCheckListTools::updateCount()
{
    LabelCount->SetCaption(CountText(list_->CheckedShownCount(), list_->ShownCount()));
    // Placing the label depends on its size, which the new caption may have changed.
    Resize();
}

void TCheckListTools::Resize()
{
    const int h = Height();
    BtnAll->SetBounds(0, 0, ButtonWidth, h);
    BtnNone->SetBounds(ButtonWidth + Gap, 0, ButtonWidth, h);
    // The left edge is 2 * (75 + 4) + 4 = 162; a label 12 high in a strip of 22 starts at 5.
    LabelCount->SetBounds(2 * (ButtonWidth + Gap) + Gap, (h - LabelCount->Height()) / 2, LabelCount->Width(),
                          LabelCount->Height());
    TControl::Resize();
}
