/*
 * Builds the page control, pages and buttons that download frames share, and sets up their
 * keyboard focus. MakeDownloadPages makes the control first, then each page with its panels, and
 * last the notes, which are placed by the panels they sit on. The remaining functions work on
 * controls that already exist, so they are called once the frame has made its own pages and lists.
 */
#include "app/DownloadPages.h"

#include "app/DownloadStatus.h"
#include "app/Sjis.h"
#include "platform/widgets/Anchors.h"
#include "platform/widgets/ComCtrls.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/StdCtrls.h"

#include <QTabBar>

TTabSheet* MakePage(TComponent* Owner, TPageControl* PCtrl, const char* Name)
{
    auto* page = new TTabSheet(Owner);
    page->SetName(Name);
    page->SetCaption(Name);
    page->SetPageControl(PCtrl);
    return page;
}

TPageControl* MakeFlatPageControl(TComponent* Owner, TControl* Parent)
{
    auto* pages = new TPageControl(Owner);
    pages->SetName("PCtrl");
    pages->SetParent(Parent);
    pages->SetStyle(tsFlatButtons);
    pages->SetAlign(alClient);
    return pages;
}

TButton* MakeRefreshButton(TComponent* Owner, TControl* Box, int BoxHeight, TAnchors Anchors)
{
    auto* button = new TButton(Owner);
    button->SetName("BtnRefresh");
    // With a BoxHeight of 200 the top is 200 - 25 - 6 = 169, which leaves 6 below the button.
    button->SetParent(Box);
    // It keeps its distance to the bottom edge, so the page frame never cuts it.
    button->SetBounds(7, BoxHeight - 25 - 6, 83, 25);
    button->SetCaption(Sjis("再読込"));
    SetAnchors(button, Anchors);
    return button;
}

TDownloadPages MakeDownloadPages(TComponent* Owner, TControl* Parent, const AnsiString& ErrorText)
{
    TDownloadPages p{};
    p.PCtrl = MakeFlatPageControl(Owner, Parent);

    p.TSRead = MakePage(Owner, p.PCtrl, "TSRead");
    p.PanelRead = new TPanel(Owner);
    p.PanelRead->SetName("PanelRead");
    p.PanelRead->SetParent(p.TSRead);
    p.PanelRead->SetAlign(alClient);
    p.PanelRead->SetCaption(Sjis("情報取得中"));

    p.TSError = MakePage(Owner, p.PCtrl, "TSError");
    p.Panel2 = new TPanel(Owner);
    p.Panel2->SetName("Panel2");
    p.Panel2->SetParent(p.TSError);
    p.Panel2->SetHeight(42);
    p.Panel2->SetAlign(alBottom);
    p.Panel2->SetCaption("");
    p.Panel1 = new TPanel(Owner);
    p.Panel1->SetName("Panel1");
    p.Panel1->SetParent(p.TSError);
    p.Panel1->SetAlign(alClient);
    p.Panel1->SetCaption(ErrorText);
    p.BtnRetry = new TButton(Owner);
    p.BtnRetry->SetName("BtnRetry");
    p.BtnRetry->SetParent(p.Panel2);
    // Centred in the strip at its present width; the top is (42 - 25) / 2 = 8 in whole numbers.
    p.BtnRetry->SetBounds((p.Panel2->Width() - 75) / 2, (42 - 25) / 2, 75, 25);
    p.BtnRetry->SetCaption(Sjis("再試行"));
    // Not anchored: the button stays in the middle of the strip.
    SetAnchors(p.BtnRetry, 0);
    // MakePageNote takes the panel's OnResize for itself. Setting another handler on PanelRead or
    // Panel1 later would stop the note from following the panel's size.
    p.ReadNote = MakePageNote(Owner, p.PanelRead);
    p.ReadNote->SetName("ReadNote");
    p.ErrorNote = MakePageNote(Owner, p.Panel1);
    p.ErrorNote->SetName("ErrorNote");
    return p;
}

void HidePageTabs(TPageControl* PCtrl)
{
    // Only the pages present now are covered; a page added later needs another call.
    for (int i = 0; i < PCtrl->PageCount(); ++i)
        PCtrl->Pages(i)->SetTabVisible(false);
}

void FocusListAtStart(TControl* List)
{
    if (!List->isVisible())
        return;
    const QWidget* focused = List->window()->focusWidget();
    // A hidden focus widget counts as no focus, and so does a tab bar. Focus on any other visible
    // widget is left where it is.
    if (!focused || !focused->isVisible() || qobject_cast<const QTabBar*>(focused))
        List->setFocus(Qt::OtherFocusReason);
}

void SetTabOrder(std::initializer_list<TControl*> Controls)
{
    // The inner widgets take the focus (each control proxies its own).
    const auto inner = [](TControl* Control) {
        // A proxy can have a proxy of its own, so the chain is followed to its end.
        QWidget* w = Control;
        while (w->focusProxy())
            w = w->focusProxy();
        return w;
    };
    TControl* previous = nullptr;
    for (TControl* control : Controls) {
        // Controls are linked in pairs from the front: A, B, C gives A to B, then B to C. Each
        // call builds on the one before, so the order matters. An empty list or a single control
        // links nothing.
        if (previous)
            QWidget::setTabOrder(inner(previous), inner(control));
        previous = control;
    }
}
