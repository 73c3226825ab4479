#pragma once
// TSplitBar: a strip that the user drags up or down to move the border between two controls
// stacked one above the other. It draws nothing and lies over the border (over the two
// controls' bevels), so it takes no room of its own; its owner moves the border.

#include "platform/widgets/Control.h"

#include <functional>

// Top: where the bar's top would be, in its parent's pixels, if it followed the mouse; the
// owner places the border (and the bar) there or as near as its limits allow.
using TSplitDragEvent = std::function<void(TObject* Sender, int Top)>;

class TSplitBar : public TControl {
    Q_OBJECT

public:
    explicit TSplitBar(TComponent* AOwner);

    TSplitDragEvent OnDrag;
    // The drag has ended (the button was released).
    TNotifyEvent OnDragEnd;

protected:
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

private:
    bool dragging_ = false;
    // Where in the bar the mouse was pressed.
    int grabY_ = 0;
};
