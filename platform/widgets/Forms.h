#pragma once
// TForm, a top-level window, and TFrame, a reusable piece of a window. Both
// are built in code by their derived classes, one place per form.

#include "platform/widgets/Control.h"

class TFrame : public TControl {
    Q_OBJECT

public:
    explicit TFrame(TComponent* AOwner);

protected:
    void Paint() override;
};

class TForm : public TControl {
    Q_OBJECT

public:
    explicit TForm(TComponent* AOwner);

    // The outer size of the window, frame included, as forms give it; the
    // client area is this less a classic window frame.
    void SetWindowBounds(int ALeft, int ATop, int AWidth, int AHeight);
    // A window shows without a parent.
    void SetVisible(bool Value) override;
    void Show() { SetVisible(true); }
    void Close() { close(); }

    // After the window has been shown by Show (not when it comes back from
    // being minimised).
    TNotifyEvent OnShow;

    static constexpr int FrameWidth = 4;     // each side
    static constexpr int CaptionHeight = 23;  // title bar, top border included

protected:
    void CaptionChanged() override;
    void Paint() override;
    void showEvent(QShowEvent* Event) override;
    // Tab and Shift+Tab follow the tree of controls (TabOrder.h), round.
    bool focusNextPrevChild(bool Next) override;
};
