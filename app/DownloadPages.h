#pragma once
// The reading and error pages that every download frame puts on its page
// control: "情報取得中" while a list is downloaded, the failure text with a
// retry button after a failed download.

#include "platform/core/AnsiStrings.h"
#include "platform/widgets/Anchors.h"

#include <initializer_list>

class TButton;
class TComponent;
class TControl;
class TPageControl;
class TPageNote;
class TPanel;
class TTabSheet;

// A download frame inherits these, made by MakeDownloadPages.
struct TDownloadPages {
    TPageControl* PCtrl;
    TTabSheet* TSRead;
    TPanel* PanelRead;
    TTabSheet* TSError;
    TPanel* Panel1;
    TPanel* Panel2;
    TButton* BtnRetry;
    TPageNote* ReadNote;   // under "情報取得中": what arrives
    TPageNote* ErrorNote;  // under the failure text: why
};

// Makes PCtrl (flat buttons, filling Parent) with the pages TSRead and TSError
// on it, all owned by Owner. ErrorText is the caption of the error page (CP932).
TDownloadPages MakeDownloadPages(TComponent* Owner, TControl* Parent, const AnsiString& ErrorText);

// Makes a page control of flat buttons named "PCtrl", filling Parent, owned by Owner.
TPageControl* MakeFlatPageControl(TComponent* Owner, TControl* Parent);

// Makes the "再読込" button "BtnRefresh" at the bottom left of the group box Box,
// of height BoxHeight, anchored by Anchors.
TButton* MakeRefreshButton(TComponent* Owner, TControl* Box, int BoxHeight, TAnchors Anchors);

// Makes a page with its component name on PCtrl, owned by Owner.
TTabSheet* MakePage(TComponent* Owner, TPageControl* PCtrl, const char* Name);

// Hides the tabs of every page of PCtrl: pages are switched by code alone.
void HidePageTabs(TPageControl* PCtrl);

// Gives the keyboard focus to List when it is shown and its window has not
// put the focus anywhere yet but on a tab bar: the first list of the open tab
// takes it at start.
void FocusListAtStart(TControl* List);

// Makes the Tab key go through Controls in this order (the order they are seen in).
void SetTabOrder(std::initializer_list<TControl*> Controls);
