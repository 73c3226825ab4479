#pragma once
// TFrameConfigTv: the whole set-up screen. One tab per kind of broadcasting
// (terrestrial, BS digital, CS, E2, and a cable tab that is never offered) and,
// below them, every stored station. Taller than its default, it shares the
// extra height between the tabs and the station list at a split the user can
// drag.

#include "db/BroadcastKind.h"
#include "platform/widgets/Forms.h"

#include <array>

class TDBTvBroadcastItem;
class TFrameConfigArea;
class TFrameConfigCatv;
class TFrameConfigStations;
class TStoreSteps;
class TPageControl;
class TPanel;
class TPanelDBListTvBroadcast;
class TSplitBar;
class TTabSheet;

// All: every tab's frame is made with the frame. ShownFirst (the program's own
// start): the BS, CS, E2 and cable frames wait for MakeWaitingPages, unless a
// tab of theirs is shown or chosen first, so that the window's first paint
// does not wait for them.
enum class TFramePages { All, ShownFirst };

class TFrameConfigTv : public TFrame {
    Q_OBJECT

public:
    // DM must exist: the area frame and the channel panel follow its channel list.
    explicit TFrameConfigTv(TComponent* AOwner, TFramePages Pages = TFramePages::All);
    ~TFrameConfigTv() override;

    // Starts every page and fills the channel list; once per showing of the window.
    void Start();
    // Makes the frames that wait (TFramePages::ShownFirst), started when the frame
    // has started; nothing when they are made.
    void MakeWaitingPages();
    bool PagesWaiting() const { return FrameBS == nullptr; }

    TPageControl* PCtrl = nullptr;
    TTabSheet* TSLocal = nullptr;
    TTabSheet* TSBSDigital = nullptr;
    TTabSheet* TSCs = nullptr;
    TTabSheet* TSE2 = nullptr;
    TTabSheet* TSCatv = nullptr;
    TPanel* PanelList = nullptr;

    TFrameConfigArea* FrameArea = nullptr;
    // The four below are nullptr while they wait (PagesWaiting).
    TFrameConfigStations* FrameBS = nullptr;
    TFrameConfigStations* FrameCS = nullptr;
    TFrameConfigStations* FrameE2 = nullptr;
    TFrameConfigCatv* FrameCatv = nullptr;

    // The tab of a kind.
    TTabSheet* Page(TBroadcastKind Kind) const { return pages_[static_cast<std::size_t>(Kind)]; }
    TPanelDBListTvBroadcast* PanelChannels = nullptr;

    // The handle on the border between the tabs and the station list.
    TSplitBar* SplitBar = nullptr;

    // The tabs' height at the frame's smallest size.
    static constexpr int TabsHeight = 177;
    // The frame's smallest height, at which the tabs are TabsHeight high; the window sets it
    // to the frame's height at the window's default size.
    int BaseHeight() const { return baseHeight_; }
    void SetBaseHeight(int Value);
    // The share, 0 to 1, of the height beyond BaseHeight that goes to the tabs; the station
    // list has the rest.
    double Split() const { return split_; }
    void SetSplit(double Value);

    // Every store step of the screen, to be taken back and done again (Ctrl+Z, Ctrl+Shift+Z,
    // Ctrl+Y, the station list's menu and buttons). Owned as a child object.
    TStoreSteps* Steps = nullptr;

    // The tab in front, by its component name ("TSLocal", "TSBSDigital", ...), and the
    // region of the terrestrial stations shown (area code): where the user left off.
    AnsiString ActiveTabName() const;
    // Brings the tab of that name to the front; an unknown or hidden one changes nothing.
    void ShowTab(const AnsiString& Name);
    AnsiString ShownRegion() const;
    // Selects the region once the region list is shown (see TFrameConfigArea).
    void SetStartRegion(const AnsiString& AreaStr);

    // Shows Station (a record of the stored channel list) on the tab of its kind, selected.
    void ShowStation(const TDBTvBroadcastItem* Station);
    // Removes Station from the stored list; an error is reported and the list stays as stored.
    void DeleteStation(const TDBTvBroadcastItem* Station);

protected:
    void Resize() override;

private:
    void buildForm();
    TTabSheet* makePage(TBroadcastKind Kind, const char* Name);
    TFrameConfigStations* makeStations(TBroadcastKind Kind, const char* Name);
    // Starts the frames MakeWaitingPages makes.
    void startLaterPages();
    void layoutSplit();
    // The filter box of the list shown, for Ctrl+F.
    QWidget* ShownFilter() const;
    void SplitBarDrag(TObject* Sender, int Top);

    std::array<TTabSheet*, kBroadcastKindCount> pages_{};
    // The station list of every kind listed as a whole; nil for the others.
    std::array<TFrameConfigStations*, kBroadcastKindCount> stationFrames_{};
    int baseHeight_ = 327;
    double split_ = 0.5;
    bool started_ = false;
};
