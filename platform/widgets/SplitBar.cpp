#include "platform/widgets/SplitBar.h"

TSplitBar::TSplitBar(TComponent* AOwner) : TControl(AOwner)
{
    SetCursor(crVSplit);
    SetClickEvents(false);
}

void TSplitBar::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (Button == mbLeft) {
        dragging_ = true;
        grabY_ = Y;
    }
    TControl::MouseDown(Button, Shift, X, Y);
}

void TSplitBar::MouseMove(TShiftState Shift, int X, int Y)
{
    // Y is in the bar's own pixels, and the bar moves as it is dragged: the parent's
    // pixels are the fixed frame.
    if (dragging_ && (Shift & ssLeft))
        Fire(OnDrag, this, Top() + Y - grabY_);
    TControl::MouseMove(Shift, X, Y);
}

void TSplitBar::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    const bool ended = dragging_ && Button == mbLeft;
    if (ended)
        dragging_ = false;
    TControl::MouseUp(Button, Shift, X, Y);
    if (ended)
        Fire(OnDragEnd, this);
}
