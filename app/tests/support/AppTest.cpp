/*
 * Tests drive the real window from here. The fixture's constructor redirects the XDG folders,
 * starts a demo site and publishes its host through the environment; openWindow() then builds a
 * form that works in those surroundings. Tests wait for a list page to become active, act on it
 * through the click and key helpers, and read the outcome from the widgets or, through separate
 * SQLite connections, from the database file. The frame accessors all go through form, so they
 * need an open window.
 */
#include "app/tests/support/AppTest.h"

#include "app/FormLindoraUnit.h"
#include "app/FrameConfigAreaUnit.h"
#include "app/FrameConfigStationsUnit.h"
#include "app/FrameConfigTvUnit.h"
#include "listview/ListViewV.h"
#include "listview/PanelDBListTvBroadcast.h"
#include "platform/core/CodePage.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/CheckLst.h"
#include "platform/widgets/ComCtrls.h"
#include "platform/widgets/StdCtrls.h"

#include <QListView>
#include <QPushButton>
#include <QTest>

#include <sqlite3.h>

#include <map>
#include <stdexcept>

namespace apptest {

void ensureApplication()
{
    if (Application)
        return;
    // Static, because Qt holds on to argc and argv for as long as the application object exists,
    // which is long after this call returns.
    static int argc = 1;
    static char name[] = "pemvik-app-tests";
    static char* argv[] = {name, nullptr};
    auto* app = new TApplication(argc, argv);  // lives until the program ends
    // An error that reaches the default handler fails the test instead of showing a box.
    app->OnException = [](const AnsiString& Message) { ADD_FAILURE() << "unhandled error: " << Message; };
}

namespace {

void showItem(TCheckListBox* Box, int Index)
{
    Box->MakeVisible(Index);
}

// At is in Box coordinates, but the event goes to the viewport, so the viewport's origin inside
// Box is subtracted: with that origin at (1, 1), a point (10, 20) is clicked at (9, 19).
void clickAt(TCheckListBox* Box, QPoint At)
{
    QWidget* viewport = Box->ListWidget()->viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, At - viewport->mapTo(Box, QPoint(0, 0)));
}

}  // namespace

std::vector<DumpedArea> dumpedAreas()
{
    // The site's data never changes: ask it once per program.
    static std::vector<DumpedArea> areas;
    // An empty result is not remembered; the next call asks again.
    if (!areas.empty())
        return areas;
    for (const auto& row : testsupport::DemoSite::dump("areas"))
        areas.push_back({row.at(0), testsupport::fromHex(row.at(1))});
    return areas;
}

std::vector<std::string> dumpedStationNames(const std::string& tikicd)
{
    static std::map<std::string, std::vector<std::string>> known;
    // added is true only for a tikicd not seen before, so the dump runs on the first request and
    // later calls copy the stored list.
    auto [it, added] = known.try_emplace(tikicd);
    if (added)
        for (const auto& row : testsupport::DemoSite::dump(tikicd))
            it->second.push_back(testsupport::fromHex(row.at(3)));
    return it->second;
}

void clickBox(TCheckListBox* Box, int Index)
{
    // Scroll before asking for the rectangle: scrolling moves the items, and a rectangle taken
    // earlier would point at the old place.
    showItem(Box, Index);
    clickAt(Box, Box->CheckRect(Index).center());
}

void clickText(TCheckListBox* Box, int Index)
{
    showItem(Box, Index);
    // The middle of the whole item, where clickBox aims at the middle of the check rectangle: left
    // 0 and width 200 give x = 100.
    const QRect r = Box->ItemRect(Index);
    clickAt(Box, QPoint(r.left() + r.width() / 2, r.center().y()));
}

void clickButton(TButton* Button)
{
    QTest::mouseClick(Button->Button(), Qt::LeftButton);
}

void pressSpace(TCheckListBox* Box)
{
    QTest::keyClick(Box->ListWidget(), Qt::Key_Space);
}

std::vector<std::string> texts(const TCheckListBox* Box)
{
    std::vector<std::string> out;
    for (int i = 0; i < Box->Count(); ++i)
        out.push_back(Box->Strings(i));
    return out;
}

std::vector<bool> ticks(const TCheckListBox* Box)
{
    std::vector<bool> out;
    for (int i = 0; i < Box->Count(); ++i)
        out.push_back(Box->Checked(i));
    return out;
}

// The folders are declared before the variables that name them, so data.str() and cache.str() are
// ready here. The site starts in the body, because its host is known only once it runs.
AppTest::AppTest(std::vector<std::string> siteOptions)
    : dataHome("XDG_DATA_HOME", data.str()),
      cacheHome("XDG_CACHE_HOME", cache.str()),
      configHome("XDG_CONFIG_HOME", (data.path() / "config").string())
{
    ensureApplication();
    site = std::make_unique<testsupport::DemoSite>(siteOptions);
    listingHost = std::make_unique<testsupport::EnvValue>("PEMVIK_LISTING_HOST", site->host());
}

AppTest::~AppTest()
{
    // Runs before the members are destroyed, so the window goes while the sockets, the site and
    // the folders still exist.
    closeWindow();
}

TFormLindora* AppTest::openWindow()
{
    // form holds the one window that closeWindow() deletes, so close it before opening another.
    form = new TFormLindora(nullptr);
    form->Show();
    return form;
}

void AppTest::closeWindow()
{
    delete form;
    // Reset, so that a test may close the window itself and the destructor's second call deletes
    // null, which does nothing.
    form = nullptr;
}

TFrameConfigTv* AppTest::frame() const
{
    return form->ConfigFrame;
}

TFrameConfigArea* AppTest::area() const
{
    return frame()->FrameArea;
}

TFrameConfigStations* AppTest::stations() const
{
    return area()->FrameBroadcast();
}

void AppTest::openWithRegions()
{
    openWindow();
    PUMP_UNTIL(isShown(area()->TSList));
}

void AppTest::openWithLists()
{
    openWindow();
    PUMP_UNTIL(isShown(area()->TSList) && isShown(frame()->FrameBS->TSList) && isShown(frame()->FrameCS->TSList) &&
               isShown(frame()->FrameE2->TSList));
}

int AppTest::channelRows() const
{
    return frame()->PanelChannels->ListView->Items->Count();
}

std::filesystem::path AppTest::databaseFile() const
{
    return data.path() / "Pemvik" / "Pemvik.mdb";
}

std::vector<std::vector<std::string>> AppTest::sql(const std::string& Query) const
{
    sqlite3* db = nullptr;
    // Read-only opening does not create a missing file, so a query before the database exists
    // throws instead of reading an empty one. SQLite can hand out a handle even when opening
    // fails, hence the close.
    if (sqlite3_open_v2(databaseFile().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        throw std::runtime_error("cannot open " + databaseFile().string());
    }
    std::vector<std::vector<std::string>> rows;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, Query.c_str(), -1, &st, nullptr) != SQLITE_OK) {
        // Copied first, since the text belongs to the connection closed next.
        const std::string message = sqlite3_errmsg(db);
        sqlite3_close(db);
        throw std::runtime_error(message);
    }
    while (sqlite3_step(st) == SQLITE_ROW) {
        std::vector<std::string> row;
        for (int c = 0; c < sqlite3_column_count(st); ++c) {
            const auto* text = sqlite3_column_text(st, c);
            // SQL NULL becomes an empty string, so a caller cannot tell the two apart.
            row.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
        }
        rows.push_back(std::move(row));
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return rows;
}

void AppTest::exec(const std::string& Statements) const
{
    sqlite3* db = nullptr;
    char* error = nullptr;
    const bool ok = sqlite3_open(databaseFile().c_str(), &db) == SQLITE_OK &&
                    sqlite3_exec(db, Statements.c_str(), nullptr, nullptr, &error) == SQLITE_OK;
    // sqlite3_exec fills error; a failed open leaves it null and the connection's own message is
    // used, or the fixed words when there is no connection. The copy is made before both are
    // released.
    const std::string message = error ? error : (db ? sqlite3_errmsg(db) : "cannot open");
    sqlite3_free(error);
    sqlite3_close(db);
    if (!ok)
        throw std::runtime_error(message);
}

void AppTest::breakSite() const
{
    site->control("fail_with=close&fail_first=1000000");
}

void AppTest::healSite() const
{
    site->control("fail_first=0");
}

}  // namespace apptest

bool isShown(TTabSheet* Page)
{
    // A page without a page control counts as not shown.
    return Page->PageControl() && Page->PageControl()->ActivePage() == Page;
}
