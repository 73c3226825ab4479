#pragma once
// The viewport and scroll bars of the column list view. The inner panel
// (header and rows) slides left inside the clip panel for horizontal
// scrolling; the vertical bar sets the list box's top row instead.

#include "platform/widgets/Panel.h"
#include "platform/widgets/ScrollBar.h"

class TListViewV;

// A scroll bar that reports when it is shown or hidden.
class TListViewVScrollBar : public TScrollBar {
    Q_OBJECT

public:
    explicit TListViewVScrollBar(TComponent* AOwner);

    // Writing a new value changes the visibility, then raises OnVisibleChange;
    // writing the current one does nothing.
    void SetVisible(bool Value) override;

    TNotifyEvent OnVisibleChange;
};

class TListViewVScrollBox : public TPanel {
    Q_OBJECT

public:
    // AOwner is the view; the bars are owned by it but freed here.
    explicit TListViewVScrollBox(TListViewV* AOwner);
    // Frees HScrollBar, VScrollBar, InnerPanel and ClipPanel, in this order.
    ~TListViewVScrollBox() override;

    TPanel* ClipPanel = nullptr;
    TPanel* InnerPanel = nullptr;
    TListViewVScrollBar* HScrollBar = nullptr;
    TListViewVScrollBar* VScrollBar = nullptr;

    // Shows the horizontal bar when the columns are wider than the viewport.
    void UpdateHScroll();
    void Layout();
    void LayoutHScrollBar();
    void LayoutVScrollBar();
    void LayoutListBox();

private:
    void HScrollChange(TObject* Sender);
    void VScrollChange(TObject* Sender);

    TListViewV* View;
};
