#pragma once
// A fixture for tests of the whole window: a fresh data folder, the demo
// listing site on loopback as the listing site, the sockets library, and the
// application object; plus mouse helpers and SQL read-back.

#include "testsupport/DemoSite.h"
#include "platform/async/SocketLibrary.h"
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class TButton;
class TCheckListBox;
class TFormLindora;
class TFrameConfigArea;
class TFrameConfigStations;
class TFrameConfigTv;
class TPageControl;
class TTabSheet;

namespace apptest {

// Makes the application object once per test program.
void ensureApplication();

// Names from the demo site's dump, as CP932 bytes.
struct DumpedArea {
    std::string areaStr;
    std::string name;
};
std::vector<DumpedArea> dumpedAreas();
std::vector<std::string> dumpedStationNames(const std::string& tikicd);

// Clicks an item's box, or its text, as the user would.
void clickBox(TCheckListBox* Box, int Index);
void clickText(TCheckListBox* Box, int Index);
void clickButton(TButton* Button);
void pressSpace(TCheckListBox* Box);
std::vector<std::string> texts(const TCheckListBox* Box);
std::vector<bool> ticks(const TCheckListBox* Box);

class AppTest : public ::testing::Test {
protected:
    explicit AppTest(std::vector<std::string> siteOptions = {});
    ~AppTest() override;

    // Creates and shows the window (data module, frames, downloads).
    TFormLindora* openWindow();
    void closeWindow();
    TFrameConfigTv* frame() const;
    // The region frame, and the station frame inside it.
    TFrameConfigArea* area() const;
    TFrameConfigStations* stations() const;
    // Opens the window and waits for the regions; or for every list (the
    // regions and the three satellite lists).
    void openWithRegions();
    void openWithLists();
    // Rows of the channel panel.
    int channelRows() const;

    // Every row of a query on the database file, each column as UTF-8 text.
    std::vector<std::vector<std::string>> sql(const std::string& Query) const;
    std::filesystem::path databaseFile() const;
    // Runs statements on the database file behind the program's back.
    void exec(const std::string& Statements) const;

    // Site requests fail (connection closed unanswered) until heal().
    void breakSite() const;
    void healSite() const;

    testsupport::TempDir data;
    testsupport::EnvValue dataHome;
    // The kept copies of the lists, apart for every test.
    testsupport::TempDir cache;
    testsupport::EnvValue cacheHome;
    // The window keeps its size there; never in the user's own config folder.
    testsupport::EnvValue configHome;
    std::unique_ptr<testsupport::DemoSite> site;
    std::unique_ptr<testsupport::EnvValue> listingHost;
    TSocketLibrary sockets;
    TFormLindora* form = nullptr;
};

}  // namespace apptest

// True when Page is the page shown by its page control.
bool isShown(TTabSheet* Page);
