#pragma once
// TPageControl and TTabSheet: pages of which one shows at a time, chosen by a
// row of tabs or by code. A sheet whose tab is hidden can still be shown by
// code; with every tab hidden the row disappears and code alone switches pages.

#include "platform/widgets/Control.h"

#include <vector>

class QTabBar;
class TTabSheet;

enum TTabStyle { tsTabs, tsButtons, tsFlatButtons };

class TPageControl : public TControl {
    Q_OBJECT

public:
    explicit TPageControl(TComponent* AOwner);
    ~TPageControl() override;

    int PageCount() const { return static_cast<int>(pages_.size()); }
    // Raises EListError for an index outside 0..PageCount-1.
    TTabSheet* Pages(int Index) const;
    TTabSheet* ActivePage() const { return active_; }
    // Shows Page (one of ours, tab hidden or not); nullptr shows none.
    void SetActivePage(TTabSheet* Page);
    int ActivePageIndex() const;
    void SetActivePageIndex(int Index);

    TTabStyle Style() const { return style_; }
    void SetStyle(TTabStyle Value);

    // The tab texts as shown, in order: only the sheets whose tab is visible.
    std::vector<AnsiString> VisibleTabs() const;
    // The row of tabs; shown only while at least one tab is visible.
    QTabBar* TabBar() const { return tabBar_; }

    // After the user chose another tab.
    TNotifyEvent OnChange;

protected:
    void AlignControls() override;
    void Paint() override;

private:
    friend class TTabSheet;
    void insertPage(TTabSheet* Page);
    void removePage(TTabSheet* Page);
    void updateTabs();
    void tabChosen(int Index);
    QRect pageRect() const;

    std::vector<TTabSheet*> pages_;
    TTabSheet* active_ = nullptr;
    QTabBar* tabBar_ = nullptr;
    TTabStyle style_ = tsTabs;
    bool updating_ = false;
};

class TTabSheet : public TControl {
    Q_OBJECT

public:
    explicit TTabSheet(TComponent* AOwner);
    ~TTabSheet() override;

    TPageControl* PageControl() const { return pageControl_; }
    // Puts the sheet last on APageControl (and takes it off the old one).
    void SetPageControl(TPageControl* APageControl);
    int PageIndex() const;

    // Whether the sheet's tab is offered in the row of tabs.
    bool TabVisible() const { return tabVisible_; }
    void SetTabVisible(bool Value);

protected:
    void CaptionChanged() override;
    void Paint() override;

private:
    friend class TPageControl;
    TPageControl* pageControl_ = nullptr;
    bool tabVisible_ = true;
};
