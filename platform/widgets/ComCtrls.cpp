/*
 * Stacks tab sheets in one control and shows one at a time, with a tab bar for the sheets whose
 * tab is visible. Sheets join and leave through SetPageControl or their destructor, which call
 * insertPage and removePage to keep pages_, the sheet's back pointer and active_ in step. After
 * such a change AlignControls places the sheets and updateTabs brings the bar up to date. A click
 * on the bar comes back through tabChosen, where updating_ tells it from changes made by
 * updateTabs.
 */
#include "platform/widgets/ComCtrls.h"

#include "platform/core/Exceptions.h"
#include "platform/widgets/AnsiQString.h"

#include <QPainter>
#include <QStringList>
#include <QTabBar>

#include <algorithm>

TPageControl::TPageControl(TComponent* AOwner) : TControl(AOwner)
{
    tabBar_ = new QTabBar(this);
    tabBar_->setObjectName(QStringLiteral("TabBar"));
    tabBar_->setExpanding(false);
    tabBar_->setDrawBase(false);
    tabBar_->setFocusPolicy(Qt::StrongFocus);
    tabBar_->hide();
    connect(tabBar_, &QTabBar::currentChanged, this, [this](int Index) { tabChosen(Index); });
    SetBounds(0, 0, 289, 193);
}

TPageControl::~TPageControl()
{
    // Sheets owned elsewhere may outlive us: let them forget this control.
    for (TTabSheet* page : pages_)
        page->pageControl_ = nullptr;
    pages_.clear();
    active_ = nullptr;
}

TTabSheet* TPageControl::Pages(int Index) const
{
    if (Index < 0 || Index >= PageCount())
        throw EListError("List index out of bounds (" + IntToStr(Index) + ")");
    return pages_[static_cast<size_t>(Index)];
}

int TPageControl::ActivePageIndex() const
{
    const auto it = std::find(pages_.begin(), pages_.end(), active_);
    return it == pages_.end() ? -1 : static_cast<int>(it - pages_.begin());
}

void TPageControl::SetActivePageIndex(int Index)
{
    SetActivePage(Index >= 0 && Index < PageCount() ? pages_[static_cast<size_t>(Index)] : nullptr);
}

// Ignores a sheet of another control; null hides all sheets. OnChange is not raised here but in
// tabChosen, so a choice made by code stays silent.
void TPageControl::SetActivePage(TTabSheet* Page)
{
    if (Page && Page->pageControl_ != this)
        return;
    active_ = Page;
    for (TTabSheet* p : pages_)
        p->QWidget::setVisible(p == active_);
    AlignControls();
    updateTabs();
}

void TPageControl::SetStyle(TTabStyle Value)
{
    if (Value == style_)
        return;
    style_ = Value;
    // The style decides whether pageRect leaves a margin for the frame, so the sheets need new
    // bounds.
    AlignControls();
    update();
}

std::vector<AnsiString> TPageControl::VisibleTabs() const
{
    std::vector<AnsiString> tabs;
    for (TTabSheet* p : pages_)
        if (p->tabVisible_)
            tabs.push_back(p->Caption());
    return tabs;
}

void TPageControl::insertPage(TTabSheet* Page)
{
    pages_.push_back(Page);
    // Must come before SetActivePage, which refuses a sheet whose pageControl_ is not this
    // control.
    Page->pageControl_ = this;
    Page->SetParent(this);
    Page->QWidget::setVisible(false);
    // The first sheet shows until code chooses another, as in a new page control.
    if (!active_)
        SetActivePage(Page);
    else {
        AlignControls();
        updateTabs();
    }
}

void TPageControl::removePage(TTabSheet* Page)
{
    std::erase(pages_, Page);
    Page->pageControl_ = nullptr;
    // No other sheet is chosen in its place; active_ stays null until a later choice or
    // insertPage.
    if (active_ == Page)
        active_ = nullptr;
    if (!ControlDestroying()) {
        AlignControls();
        updateTabs();
    }
}

void TPageControl::updateTabs()
{
    if (ControlDestroying())
        return;
    QStringList texts;
    int current = -1;
    for (TTabSheet* p : pages_) {
        if (!p->tabVisible_)
            continue;
        // Counts tabs, not pages: with pages A, B (tab hidden) and C, an active C gives 1.
        if (p == active_)
            current = static_cast<int>(texts.size());
        texts << QStringFromAnsi(p->Caption());
    }
    updating_ = true;
    // Only the tabs that differ change: this also runs while the tab bar is in
    // the middle of handling a click, and once for each page as a control is
    // built, when only a new last tab differs.
    int same = 0;
    while (same < tabBar_->count() && same < texts.size() && tabBar_->tabText(same) == texts[same])
        ++same;
    if (tabBar_->count() == texts.size()) {
        for (int i = same; i < texts.size(); ++i)
            if (tabBar_->tabText(i) != texts[i])
                tabBar_->setTabText(i, texts[i]);
    } else {
        // Tabs are dropped from the end down to the common start and then added anew. From A, B, C
        // to A, C the common start is 1, so B and C go and C is added.
        while (tabBar_->count() > same)
            tabBar_->removeTab(tabBar_->count() - 1);
        for (int i = same; i < texts.size(); ++i)
            tabBar_->addTab(texts[i]);
    }
    if (current >= 0 && tabBar_->currentIndex() != current)
        tabBar_->setCurrentIndex(current);
    updating_ = false;
    const bool show = tabBar_->count() > 0;
    // isVisibleTo also answers while the page control itself is not on screen yet. Showing or
    // hiding the bar changes the room for the sheets, hence the new alignment.
    if (show != tabBar_->isVisibleTo(this)) {
        tabBar_->setVisible(show);
        AlignControls();
    }
}

void TPageControl::tabChosen(int Index)
{
    if (updating_ || Index < 0)
        return;
    int visible = -1;
    for (TTabSheet* p : pages_) {
        // Turns the tab's index back into a page by counting only pages with a tab: with B hidden
        // between A and C, index 1 is C.
        if (p->tabVisible_ && ++visible == Index) {
            if (p != active_) {
                SetActivePage(p);
                Fire(OnChange, this);
            }
            // Leaves the loop right after the handler, which may have changed pages_.
            return;
        }
    }
}

// At 289 by 193 with a bar 24 pixels high, the area starts at (0, 24) and is 169 high; the frame
// of tsTabs reduces it to 285 by 165 at (2, 26).
QRect TPageControl::pageRect() const
{
    QRect r = rect();
    if (tabBar_->isVisibleTo(this))
        r.setTop(tabBar_->sizeHint().height());
    // Ordinary tabs frame their pages; flat buttons leave them bare.
    if (style_ == tsTabs)
        r.adjust(2, 2, -2, -2);
    return r;
}

void TPageControl::AlignControls()
{
    TControl::AlignControls();
    if (ControlDestroying())
        return;
    if (tabBar_->isVisibleTo(this))
        tabBar_->setGeometry(0, 0, width(), tabBar_->sizeHint().height());
    const QRect r = pageRect();
    // Hidden sheets get the same bounds, so a sheet already fits when it is shown.
    for (TTabSheet* p : pages_)
        p->SetBounds(r.x(), r.y(), r.width(), r.height());
    update();
}

void TPageControl::Paint()
{
    QPainter* p = Canvas()->Painter();
    p->fillRect(rect(), Color());
    if (style_ != tsTabs)
        return;
    // The frame goes into the margin pageRect leaves: at width 289 the sheets cover columns 2 to
    // 286 and the side lines stand at 0 and 287.
    QRect r = pageRect().adjusted(-2, -2, 1, 1);
    p->setPen(clBtnHighlight);
    p->drawLine(r.topLeft(), r.topRight());
    p->drawLine(r.topLeft(), r.bottomLeft());
    p->setPen(clBtnShadow);
    p->drawLine(r.bottomLeft(), r.bottomRight());
    p->drawLine(r.topRight(), r.bottomRight());
}

TTabSheet::TTabSheet(TComponent* AOwner) : TControl(AOwner) {}

TTabSheet::~TTabSheet()
{
    // Null when the page control was destroyed first, as its destructor clears this pointer.
    if (pageControl_)
        pageControl_->removePage(this);
}

void TTabSheet::SetPageControl(TPageControl* APageControl)
{
    if (APageControl == pageControl_)
        return;
    // The sheet leaves its old control before it joins the new one, so it is never in two page
    // lists.
    if (pageControl_)
        pageControl_->removePage(this);
    if (APageControl)
        APageControl->insertPage(this);
    else
        SetParent(nullptr);
}

int TTabSheet::PageIndex() const
{
    if (!pageControl_)
        return -1;
    for (int i = 0; i < pageControl_->PageCount(); ++i)
        if (pageControl_->Pages(i) == this)
            return i;
    return -1;
}

// Changes only the bar: an active sheet stays shown when its tab is hidden.
void TTabSheet::SetTabVisible(bool Value)
{
    if (Value == tabVisible_)
        return;
    tabVisible_ = Value;
    if (pageControl_)
        pageControl_->updateTabs();
}

void TTabSheet::CaptionChanged()
{
    TControl::CaptionChanged();
    if (pageControl_)
        pageControl_->updateTabs();
}

void TTabSheet::Paint()
{
    Canvas()->Painter()->fillRect(rect(), Color());
}
