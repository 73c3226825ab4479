// The BS digital, CS, E2 and cable pages over real HTTP against the demo
// listing site.

#include "app/FormLindoraUnit.h"
#include "app/FrameConfigAreaUnit.h"
#include "app/FrameConfigCatvUnit.h"
#include "app/FrameConfigStationsUnit.h"
#include "app/FrameConfigTvUnit.h"
#include "app/Sjis.h"
#include "app/StationListSource.h"
#include "app/tests/support/AppTest.h"
#include "platform/core/CodePage.h"
#include "platform/widgets/CheckLst.h"
#include "platform/widgets/ComCtrls.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/StdCtrls.h"

#include <QTabBar>
#include <QTest>

#include <algorithm>

using namespace apptest;

namespace {

// Runs the three satellite station pages through the same checks by walking a table that pairs
// each page with its broadcast kind, its stored number and its code in the listing site's URLs.
// The tests open the window, pump messages until the lists have loaded, and then act through
// clicks. Results are compared with the dumped station names, the TVChannel rows and the site's
// request log, so a page, the database and the network traffic have to agree.
struct Service {
    const char* name;
    TBroadcastKind kind;
    int modeInt;  // stored
    const char* tikicd;
    TFrameConfigStations* TFrameConfigTv::*frame;
};

// The order matters: one test uses the index as the item to tick, and ticking in this order stores
// the rows as 1, 2, 3, which later expectations rely on.
const Service services[] = {
    {"BS", TBroadcastKind::Bs, 1, "3001", &TFrameConfigTv::FrameBS},
    {"CS", TBroadcastKind::Cs, 2, "1000", &TFrameConfigTv::FrameCS},
    {"E2", TBroadcastKind::E2, 3, "3003", &TFrameConfigTv::FrameE2},
};

// The search resumes one character after each match, so overlapping matches count too: "aa" occurs
// twice in "aaa".
int count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

class Satellite : public AppTest {
protected:
    TFrameConfigStations* of(const Service& s) const { return frame()->*s.frame; }

    void openWithSatelliteLists()
    {
        openWindow();
        PUMP_UNTIL(isShown(frame()->FrameBS->TSList) && isShown(frame()->FrameCS->TSList) &&
                   isShown(frame()->FrameE2->TSList));
    }
};

TEST_F(Satellite, AllThreeListsAreAskedForAtOnceAndShown)
{
    openWindow();
    // Checked before this test pumps any messages: all three pages are already reading, although
    // at most one tab is in front.
    for (const Service& s : services)
        EXPECT_TRUE(isShown(of(s)->TSRead)) << s.name;
    PUMP_UNTIL(isShown(frame()->FrameBS->TSList) && isShown(frame()->FrameCS->TSList) &&
               isShown(frame()->FrameE2->TSList));
    const std::string heads = site->heads();
    // Three in total, together with exactly one per code below, rules out both a repeated request
    // and one for some other code.
    EXPECT_EQ(count(heads, "/program/gridNormal.php"), 3);
    for (const Service& s : services) {
        // The trailing "&" ends the value, so "1000" does not also match a longer code such as
        // "10001".
        EXPECT_EQ(count(heads, std::string("tikicd=") + s.tikicd + "&"), 1) << s.name;
        EXPECT_EQ(texts(of(s)->ChkLbox), dumpedStationNames(s.tikicd)) << s.name;
        EXPECT_EQ(of(s)->Source()->Kind(), s.kind);
        EXPECT_EQ(of(s)->Name(), s.name);
    }
}

TEST_F(Satellite, ATickStoresTheStationWithItsKind)
{
    openWithSatelliteLists();
    int rows = 0;
    for (const Service& s : services) {
        TCheckListBox* list = of(s)->ChkLbox;
        frame()->PCtrl->SetActivePage(static_cast<TTabSheet*>(of(s)->Parent()));
        clickBox(list, 1);
        ++rows;
        // With rowid order the newest row comes last, so back() is the station just ticked.
        const auto stored = sql("SELECT Name, ModeInt, GenreName FROM TVChannel ORDER BY rowid");
        ASSERT_EQ(stored.size(), static_cast<size_t>(rows)) << s.name;
        // The list holds CP932 text and the query gives UTF-8, hence the conversion. GenreName is
        // the same for all three kinds; only ModeInt tells them apart.
        EXPECT_EQ(stored.back(), (std::vector<std::string>{Cp932ToUtf8Lossy(list->Strings(1)),
                                                           std::to_string(s.modeInt), "BSデジタル"}))
            << s.name;
        EXPECT_EQ(channelRows(), rows);
    }
    // Unticking deletes the station again.
    clickBox(frame()->FrameCS->ChkLbox, 1);
    // The CS row, with mode 2, was stored second; the rows on either side of it stay.
    EXPECT_EQ(sql("SELECT ModeInt FROM TVChannel ORDER BY rowid"),
              (std::vector<std::vector<std::string>>{{"1"}, {"3"}}));
    EXPECT_EQ(channelRows(), 2);
    // Satellite stations carry no region of the terrestrial list: no region is ticked.
    PUMP_UNTIL(isShown(frame()->FrameArea->TSList));
    const auto regionTicks = ticks(frame()->FrameArea->ChkLbox);
    EXPECT_EQ(std::count(regionTicks.begin(), regionTicks.end(), true), 0);
}

TEST_F(Satellite, StoredStationsComeUpTickedOnTheNextStartAndUntickDeletesExactlyTheirRow)
{
    openWithSatelliteLists();
    // BS item 0, CS item 1, E2 item 2.
    for (int k = 0; k < 3; ++k) {
        frame()->PCtrl->SetActivePage(static_cast<TTabSheet*>(of(services[k])->Parent()));
        // A different item on each page, so ticks restored to the wrong page would show up after
        // the restart.
        clickBox(of(services[k])->ChkLbox, k);
    }
    ASSERT_EQ(channelRows(), 3);
    closeWindow();
    openWithSatelliteLists();
    for (int k = 0; k < 3; ++k) {
        std::vector<bool> expected(static_cast<size_t>(of(services[k])->ChkLbox->Count()), false);
        expected[static_cast<size_t>(k)] = true;
        EXPECT_EQ(ticks(of(services[k])->ChkLbox), expected) << services[k].name;
    }
    // Restoring the ticks must not store the stations a second time.
    EXPECT_EQ(channelRows(), 3);

    // Unticking the stored CS station deletes its row and no other.
    const auto before = sql("SELECT rowid, Name, ModeInt FROM TVChannel ORDER BY rowid");
    TCheckListBox* cs = frame()->FrameCS->ChkLbox;
    frame()->PCtrl->SetActivePage(frame()->TSCs);
    clickBox(cs, 1);
    EXPECT_FALSE(cs->Checked(1));
    auto expected = before;
    // Rows were stored BS, CS, E2, so index 1 is the CS one. Comparing rowids as well shows that
    // the other two were not rewritten.
    expected.erase(expected.begin() + 1);
    EXPECT_EQ(sql("SELECT rowid, Name, ModeInt FROM TVChannel ORDER BY rowid"), expected);
    // Ticking it again stores one copy; the ticked station is never stored twice.
    clickBox(cs, 1);
    EXPECT_TRUE(cs->Checked(1));
    const std::string name = Cp932ToUtf8Lossy(cs->Strings(1));
    // The query filters by name alone, so a second copy under any kind would add a row to the
    // result.
    EXPECT_EQ(sql("SELECT ModeInt FROM TVChannel WHERE Name = '" + name + "'"),
              (std::vector<std::vector<std::string>>{{"2"}}));
    EXPECT_EQ(channelRows(), 3);
}

TEST_F(Satellite, CableIsNeverOfferedAndItsPageAndTheRefreshButtonDoNothing)
{
    openWithSatelliteLists();
    EXPECT_EQ(frame()->PCtrl->VisibleTabs(),
              (std::vector<AnsiString>{Sjis("地上波放送"), Sjis("BSデジタル"), "CS", Sjis("E2byスカパー")}));
    TFrameConfigCatv* catv = frame()->FrameCatv;
    EXPECT_TRUE(isShown(catv->TSZip));
    EXPECT_EQ(catv->Label1->Caption(), Sjis("郵便番号を入力してください"));

    // The user's tabs: clicking the CS tab shows the CS page.
    QTabBar* bar = frame()->PCtrl->TabBar();
    // Index 2 is CS in the visible order checked above: terrestrial 0, BS 1, CS 2.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center());
    EXPECT_EQ(frame()->PCtrl->ActivePage(), frame()->TSCs);
    EXPECT_TRUE(frame()->FrameCS->ChkLbox->isVisible());

    // Taken once the lists are in, so the requests made at start are not counted.
    const int before = site->requests();
    catv->EditZip->SetText("1000001");
    clickButton(catv->BtnZipOk);
    clickButton(frame()->FrameCS->BtnRefresh);
    // A request that never comes cannot be waited for, so a fixed time is given for one to appear.
    testsupport::pumpFor(std::chrono::milliseconds(300));
    EXPECT_EQ(site->requests(), before);
    EXPECT_TRUE(isShown(catv->TSZip));
    EXPECT_TRUE(isShown(frame()->FrameCS->TSList));
}

TEST_F(Satellite, TheRefreshButtonIsShownWholeInsideItsFrame)
{
    openWithSatelliteLists();
    for (const Service& s : services) {
        frame()->PCtrl->SetActivePage(static_cast<TTabSheet*>(of(s)->Parent()));
        TGroupBox* box = of(s)->GBoxCh;
        const QRect button = of(s)->BtnRefresh->geometry();
        // Inside the group box's frame, below the list.
        EXPECT_TRUE(box->rect().adjusted(2, 2, -2, -2).contains(button)) << s.name;
        // bottom() is the last pixel row inside the list: a list at 0 with height 100 gives 99, so
        // a button starting at 100 passes.
        EXPECT_LT(of(s)->ChkLbox->geometry().bottom(), button.top()) << s.name;
        EXPECT_TRUE(of(s)->TSList->rect().contains(box->geometry())) << s.name;
    }
}

TEST_F(Satellite, FailedListsShowTheErrorPageAndRetryLoads)
{
    // The site has to fail before the window opens, because the lists are requested at start.
    breakSite();
    openWindow();
    PUMP_UNTIL(isShown(frame()->FrameBS->TSError) && isShown(frame()->FrameCS->TSError) &&
               isShown(frame()->FrameE2->TSError));
    // Only after all three pages show their error; healing earlier could let a late request
    // succeed.
    healSite();
    for (const Service& s : services) {
        EXPECT_EQ(of(s)->Panel1->Caption(), Sjis("情報を取得できませんでした"));
        frame()->PCtrl->SetActivePage(static_cast<TTabSheet*>(of(s)->Parent()));
        clickButton(of(s)->BtnRetry);
        // The click itself returns the page to its reading state, before any answer is pumped.
        EXPECT_TRUE(isShown(of(s)->TSRead));
        PUMP_UNTIL(isShown(of(s)->TSList));
        EXPECT_EQ(texts(of(s)->ChkLbox), dumpedStationNames(s.tikicd)) << s.name;
    }
}

}  // namespace
