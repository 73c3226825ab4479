/*
 * Keeps the viewport, the two scroll bars and the list box in step. A bar that appears or goes
 * takes or returns room on the other axis, so each bar's visibility change lays out the other one
 * and whatever depends on the clip panel's new size. Moving the horizontal bar shifts the inner
 * panel by the negative position; moving the vertical bar sets the list box's top row. The layout
 * methods do nothing until both bars exist.
 */
#include "listview/ListViewVScrollBox.h"

#include "listview/ListViewV.h"
#include "listview/ListViewVColumnFit.h"

TListViewVScrollBar::TListViewVScrollBar(TComponent* AOwner) : TScrollBar(AOwner) {}

void TListViewVScrollBar::SetVisible(bool Value)
{
    if (Value == Visible())
        return;
    // The new state must stand before the event is raised, because the layout handlers read
    // Visible().
    TScrollBar::SetVisible(Value);
    Fire(OnVisibleChange, this);
}

TListViewVScrollBox::TListViewVScrollBox(TListViewV* AOwner) : TPanel(AOwner), View(AOwner)
{
    OnResize = [this](TObject*) { Layout(); };
    ClipPanel = new TPanel(this);
    ClipPanel->SetParent(this);
    ClipPanel->SetBevelOuter(bvNone);
    ClipPanel->SetBounds(0, 0, ClipPanel->Width(), ClipPanel->Height());
    InnerPanel = new TPanel(this);
    InnerPanel->SetParent(ClipPanel);
    InnerPanel->OnResize = [this](TObject*) { UpdateHScroll(); };

    VScrollBar = new TListViewVScrollBar(AOwner);
    VScrollBar->SetParent(this);
    VScrollBar->SetKind(sbVertical);
    VScrollBar->OnChange = [this](TObject* Sender) { VScrollChange(Sender); };
    // The vertical bar takes width from the viewport, so the clip panel gets its new width before
    // the horizontal range is worked out from it.
    VScrollBar->OnVisibleChange = [this](TObject*) {
        LayoutHScrollBar();
        UpdateHScroll();
    };
    VScrollBar->SetLargeChange(10);
    VScrollBar->SetTabStop(false);

    HScrollBar = new TListViewVScrollBar(AOwner);
    HScrollBar->SetParent(this);
    HScrollBar->SetKind(sbHorizontal);
    HScrollBar->OnChange = [this](TObject* Sender) { HScrollChange(Sender); };
    // This bar takes height instead; the list box comes second because its height is derived from
    // the clip panel's.
    HScrollBar->OnVisibleChange = [this](TObject*) {
        LayoutVScrollBar();
        LayoutListBox();
    };
    HScrollBar->SetTabStop(false);
}

TListViewVScrollBox::~TListViewVScrollBox()
{
    // The pointers to the bars are cleared as they go, since UpdateHScroll and the layout methods
    // test them. The inner panel goes before the clip panel that holds it.
    delete HScrollBar;
    HScrollBar = nullptr;
    delete VScrollBar;
    VScrollBar = nullptr;
    delete InnerPanel;
    InnerPanel = nullptr;
    delete ClipPanel;
    ClipPanel = nullptr;
}

void TListViewVScrollBox::UpdateHScroll()
{
    if (!HScrollBar)
        return;  // still being built, or going
    // The viewport's width is known here, whatever changed it; a change of the last
    // column's width comes back through here once with nothing more to change.
    if (View->FillWidth && View->Columns)
        FitLastColumn(View);
    if (ClipPanel->Width() >= InnerPanel->Width()) {
        HScrollBar->SetVisible(false);
        InnerPanel->SetLeft(0);
        return;
    }
    HScrollBar->SetVisible(true);
    // With columns 420 wide in a viewport of 300, max is 120 and the page step 13; the added 1
    // keeps the step above zero when max is below 10.
    const int max = InnerPanel->Width() - ClipPanel->Width();
    HScrollBar->SetMax(max);
    HScrollBar->SetLargeChange(max / 10 + 1);
    // A bar shown again may hold a position from before: the columns follow it.
    InnerPanel->SetLeft(-HScrollBar->Position());
}

void TListViewVScrollBox::LayoutVScrollBar()
{
    if (!VScrollBar || !HScrollBar)
        return;
    VScrollBar->SetBounds(Width() - VScrollBar->Width(), 0, VScrollBar->Width(), VScrollBar->Height());
    // A box 200 high with a visible bar of 16 leaves 184 for both the vertical bar and the clip
    // panel.
    const int height = HScrollBar->Visible() ? Height() - HScrollBar->Height() : Height();
    VScrollBar->SetHeight(height);
    ClipPanel->SetHeight(height);
}

void TListViewVScrollBox::LayoutHScrollBar()
{
    if (!VScrollBar || !HScrollBar)
        return;
    HScrollBar->SetBounds(0, Height() - HScrollBar->Height(), HScrollBar->Width(), HScrollBar->Height());
    const int width = VScrollBar->Visible() ? Width() - VScrollBar->Width() : Width();
    HScrollBar->SetWidth(width);
    ClipPanel->SetWidth(width);
}

void TListViewVScrollBox::LayoutListBox()
{
    // The part above the list box's top is taken off: a clip height of 184 and a top of 20 give
    // 164.
    if (View->ListBox)
        View->ListBox->SetHeight(ClipPanel->Height() - View->ListBox->Top());
}

void TListViewVScrollBox::Layout()
{
    LayoutHScrollBar();
    LayoutVScrollBar();
    LayoutListBox();
}

void TListViewVScrollBox::HScrollChange(TObject*)
{
    InnerPanel->SetLeft(-HScrollBar->Position());
    Fire(View->OnHScroll, this);
}

void TListViewVScrollBox::VScrollChange(TObject*)
{
    if (View->ListBox)
        View->ListBox->SetTopIndex(VScrollBar->Position());
    Fire(View->OnVScroll, this);
}
