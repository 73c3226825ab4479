// The window against a listing site that misbehaves: error pages, pages
// without regions, answers cut short, silent and endless servers, redirects
// and addresses that cannot be reached. Whatever the site does, the stored
// regions stay as they were, and the frame ends on its error page with
// "再試行" or on the list the site really sent.

#include "app/FormLindoraUnit.h"
#include "app/FrameConfigAreaUnit.h"
#include "app/FrameConfigStationsUnit.h"
#include "app/FrameConfigTvUnit.h"
#include "app/StationListSource.h"
#include "app/Sjis.h"
#include "app/tests/support/AppTest.h"
#include "net/WinSockVHttpClient.h"
#include "retrieval/GetTvChOnTvJapanEx.h"
#include "retrieval/GetTvChOnTvJapanUv.h"
#include "retrieval/GetTvLocalArea.h"
#include "retrieval/ListingHost.h"
#include "platform/widgets/CheckLst.h"
#include "platform/widgets/ComCtrls.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/StdCtrls.h"

#include <QElapsedTimer>

#include <chrono>
#include <string>
#include <vector>

using namespace apptest;
using namespace std::chrono_literals;

namespace {

// Settings that make the demo site healthy again after any fault below.
constexpr const char* kHealthy =
    "no_markers=0&status=0&status_with_page=0&short_body=-1&close_mid_body=0&silent=0&stall_mid_body=0"
    "&endless=0&redirect=0&redirect_loop=0&redirect_absolute=0&fail_first=0";

// The client's idle time-out, set short so that a silent server ends the
// request within the test. False when the client has no such member.
template <class Client>
bool setIdleTimeout(Client& C, int Milliseconds)
{
    if constexpr (requires { C.IdleTimeoutMs = Milliseconds; }) {
        C.IdleTimeoutMs = Milliseconds;
        return true;
    } else {
        return false;
    }
}

class DownloadFaults : public AppTest {
protected:
    // Makes the window without showing it, so that its clients can be set
    // before the first download starts; show() then starts them.
    void makeWindow() { form = new TFormLindora(nullptr); }
    void show() { form->Show(); }

    std::vector<std::vector<std::string>> storedRegions() const
    {
        return sql("SELECT AreaStr, Name FROM TVLocalArea ORDER BY rowid");
    }

    std::vector<std::string> dumpedNames() const
    {
        std::vector<std::string> names;
        for (const DumpedArea& a : dumpedAreas())
            names.push_back(a.name);
        return names;
    }

    // The area frame shows its error page with a visible "再試行".
    void expectAreaErrorPage() const
    {
        EXPECT_TRUE(isShown(area()->TSError));
        EXPECT_EQ(area()->Panel1->Caption(), Sjis("地域情報を取得できませんでした"));
        EXPECT_EQ(area()->BtnRetry->Caption(), Sjis("再試行"));
        EXPECT_TRUE(area()->BtnRetry->isVisible());
    }
};

// --- A refresh that brings no regions, or not all of them ---------------------

struct RefreshFault {
    const char* name;
    const char* control;  // demo site settings for the refresh
    const char* needs;    // empty, or the client work this case relies on
};

const RefreshFault kRefreshFaults[] = {
    {"page without markers", "no_markers=1", ""},
    {"error 500", "status=500", ""},
    {"error 404", "status=404", ""},
    {"error 503 carrying the real page", "status=503&status_with_page=1", ""},
    {"headers alone against a length", "short_body=0", "a short body ends in OnError"},
    {"ten bytes against a length", "short_body=10", "a short body ends in OnError"},
    {"cut inside the region links", "short_body=2000", "a short body ends in OnError"},
    {"closed halfway through the body", "close_mid_body=1", "a short body ends in OnError"},
    {"endless answer", "endless=1", ""},
    {"redirect loop", "redirect_loop=1", ""},
};

// Each refresh fails: the error page shows, the table keeps every region,
// and "再試行" brings back the stored list without a word lost.
TEST_F(DownloadFaults, FailedRefreshKeepsTheStoredRegions)
{
    openWithRegions();
    const auto stored = storedRegions();
    ASSERT_EQ(stored.size(), dumpedAreas().size());
    for (const RefreshFault& fault : kRefreshFaults) {
        SCOPED_TRACE(std::string(fault.name) + (*fault.needs ? std::string(" (needs: ") + fault.needs + ")" : ""));
        site->control(fault.control);
        clickButton(area()->BtnRefresh);
        ASSERT_TRUE(testsupport::pumpUntil([&] { return !isShown(area()->TSRead); }, 30s))
            << "still reading after the refresh";
        expectAreaErrorPage();
        EXPECT_EQ(storedRegions(), stored);
        EXPECT_EQ(area()->GetArea()->ErrorText, "");

        site->control(kHealthy);
        if (isShown(area()->TSError)) {
            clickButton(area()->BtnRetry);
            EXPECT_TRUE(isShown(area()->TSList));
            EXPECT_EQ(texts(area()->ChkLbox), dumpedNames());
            EXPECT_EQ(storedRegions(), stored);
        }
        if (storedRegions() != stored) {
            // Put the regions back, so that one failing case does not spoil the next.
            clickButton(area()->BtnRefresh);
            PUMP_UNTIL(isShown(area()->TSList));
        }
    }
}

// The endless answer is ended by the retrievers' cap, not by memory running out.
TEST_F(DownloadFaults, EndlessAnswerEndsAtTheRetrieversCap)
{
    makeWindow();
    EXPECT_EQ(area()->GetArea()->Client()->MaxResponseSize, kMaxListingPageSize);
    EXPECT_EQ(stations()->Source()->Client()->MaxResponseSize, kMaxListingPageSize);
    EXPECT_EQ(frame()->FrameBS->Source()->Client()->MaxResponseSize, kMaxListingPageSize);
    site->control("endless=1");
    show();
    PUMP_UNTIL(isShown(area()->TSError));
    expectAreaErrorPage();
    EXPECT_EQ(area()->GetArea()->ErrorCode, kHttpErrorResponseTooLarge);
    EXPECT_TRUE(storedRegions().empty());
}

// --- Failures that come at once ------------------------------------------------

// An address that no route leads to fails in connect() itself: the outcome
// still comes from the event loop, after Start has returned, and the frames
// end on their error pages (a multicast address: TCP cannot reach it).
TEST_F(DownloadFaults, ImmediateConnectFailureEndsOnTheErrorPage)
{
    testsupport::EnvValue unreachable(kListingHostVariable, "224.0.0.1:9");
    openWindow();
    EXPECT_TRUE(isShown(area()->TSRead)) << "the failure was reported inside Start";
    PUMP_UNTIL(isShown(area()->TSError));
    testsupport::pumpFor(300ms);
    expectAreaErrorPage();
    EXPECT_NE(area()->GetArea()->ErrorCode, 0);

    // The station frame: four attempts, each failing at once, one error page.
    testsupport::EnvValue reachable(kListingHostVariable, site->host());
    clickButton(area()->BtnRetry);
    PUMP_UNTIL(isShown(area()->TSList));
    testsupport::EnvValue unreachableAgain(kListingHostVariable, "224.0.0.1:9");
    clickText(area()->ChkLbox, 1);
    EXPECT_TRUE(isShown(stations()->TSRead)) << "the failure was reported inside Start";
    PUMP_UNTIL(isShown(stations()->TSError));
    testsupport::pumpFor(300ms);
    EXPECT_TRUE(isShown(stations()->TSError));
    EXPECT_EQ(area()->RegionStations()->GetRetriever()->RetryCount, kMaxRetries);
}

// A refused host setting sends nothing and ends on the error page at once.
TEST_F(DownloadFaults, RefusedHostSettingShowsTheErrorPageAndSendsNothing)
{
    testsupport::EnvValue injected(kListingHostVariable, site->host() + "\r\nX-Injected: yes");
    openWindow();
    EXPECT_TRUE(isShown(area()->TSRead));
    PUMP_UNTIL(isShown(area()->TSError));
    expectAreaErrorPage();
    EXPECT_EQ(area()->GetArea()->ErrorCode, kHttpErrorBadHost);
    EXPECT_NE(area()->GetArea()->ErrorText.find(kListingHostVariable), std::string::npos);
    PUMP_UNTIL(isShown(frame()->FrameBS->TSError));
    testsupport::pumpFor(300ms);
    EXPECT_EQ(site->requests(), 0) << site->heads();
}

// --- A server that accepts and never answers ----------------------------------

TEST_F(DownloadFaults, SilentServerEndsInTheErrorPageAndRetrySucceeds)
{
    makeWindow();
    // Every client of the window, so that no download waits the default time.
    bool settable = setIdleTimeout(*area()->GetArea()->Client(), 400);
    settable = setIdleTimeout(*stations()->Source()->Client(), 400) && settable;
    for (TFrameConfigStations* f : {frame()->FrameBS, frame()->FrameCS, frame()->FrameE2})
        settable = setIdleTimeout(*f->Source()->Client(), 400) && settable;
    if (!settable)
        GTEST_SKIP() << "TWinSockVHttpClient has no IdleTimeoutMs member yet: this test runs once the "
                        "client's idle time-out is merged";
    site->control("silent=1");
    show();
    PUMP_UNTIL(isShown(area()->TSError));
    expectAreaErrorPage();
    EXPECT_EQ(area()->GetArea()->ErrorCode, kHttpErrorTimedOut);

    site->control(kHealthy);
    clickButton(area()->BtnRetry);
    PUMP_UNTIL(isShown(area()->TSList));
    EXPECT_EQ(texts(area()->ChkLbox), dumpedNames());

    // The stations: a stall in the middle of the page ends the same way.
    site->control("stall_mid_body=1");
    clickText(area()->ChkLbox, 4);
    PUMP_UNTIL(isShown(stations()->TSError));
    EXPECT_EQ(stations()->Source()->ErrorCode(), kHttpErrorTimedOut);
    site->control(kHealthy);
    clickButton(stations()->BtnRetry);
    PUMP_UNTIL(isShown(stations()->TSList));
    EXPECT_EQ(texts(stations()->ChkLbox), dumpedStationNames(dumpedAreas().at(4).areaStr));
}

// Every station page against a server that never answers ends on its error
// page once its start's deadline has passed, although retries were left: the
// idle time-out alone would let four attempts run one after the other.
TEST_F(DownloadFaults, SilentServerEndsEveryStationPageWithinTheDeadline)
{
    // Four attempts would take 4 x kIdleMs; the deadline ends the page long before.
    constexpr int kIdleMs = 1500;
    constexpr int kDeadlineMs = 1000;
    makeWindow();
    const std::vector<TFrameConfigStations*> pages{stations(), frame()->FrameBS, frame()->FrameCS, frame()->FrameE2};
    for (TFrameConfigStations* f : pages) {
        f->Source()->Client()->IdleTimeoutMs = kIdleMs;
        f->Source()->ListingRetriever()->DeadlineMs = kDeadlineMs;
    }
    area()->GetArea()->Client()->IdleTimeoutMs = kIdleMs;
    const auto endsInTime = [&](TFrameConfigStations* f, const QElapsedTimer& Clock) {
        SCOPED_TRACE(f->Name());
        PUMP_UNTIL(!isShown(f->TSRead));
        // Without the deadline the page would end after 4 x kIdleMs; the
        // bound leaves room for a slow machine.
        EXPECT_LT(Clock.elapsed(), 3 * kDeadlineMs);
        EXPECT_TRUE(isShown(f->TSError));
        // A page on a tab that is not in front is not visible itself.
        EXPECT_FALSE(f->BtnRetry->isHidden());
        EXPECT_EQ(f->Source()->ErrorCode(), kHttpErrorTimedOut);
        EXPECT_LT(f->Source()->ListingRetriever()->RetryCount, kMaxRetries);
    };

    // The satellite pages, started with the window.
    site->control("silent=1");
    QElapsedTimer clock;
    clock.start();
    show();
    for (TFrameConfigStations* f : pages)
        if (f != stations())
            endsInTime(f, clock);

    // The terrestrial page, started by a click on a region.
    PUMP_UNTIL(isShown(area()->TSError));
    site->control(kHealthy);
    clickButton(area()->BtnRetry);
    PUMP_UNTIL(isShown(area()->TSList));
    site->control("silent=1");
    clock.start();
    clickText(area()->ChkLbox, 3);
    endsInTime(stations(), clock);
    site->control(kHealthy);
}

// --- Redirects -----------------------------------------------------------------

struct RedirectCase {
    const char* name;
    const char* control;
};

// A chain of two redirects is followed to the page, whatever the status and
// the form of the Location.
TEST_F(DownloadFaults, RedirectChainIsFollowedToThePage)
{
    const RedirectCase cases[] = {
        {"302 with paths", "redirect=2"},
        {"301 with absolute locations", "redirect=2&redirect_status=301&redirect_absolute=1"},
        {"303", "redirect=2&redirect_status=303"},
        {"307", "redirect=2&redirect_status=307"},
        {"308", "redirect=2&redirect_status=308"},
    };
    for (const RedirectCase& c : cases) {
        SCOPED_TRACE(c.name);
        site->control(std::string(kHealthy) + "&" + c.control);
        openWindow();
        PUMP_UNTIL(!isShown(area()->TSRead));
        EXPECT_TRUE(isShown(area()->TSList)) << "the redirect was not followed";
        if (isShown(area()->TSList)) {
            EXPECT_EQ(texts(area()->ChkLbox), dumpedNames());
            clickText(area()->ChkLbox, 0);
            PUMP_UNTIL(!isShown(stations()->TSRead));
            EXPECT_EQ(texts(stations()->ChkLbox), dumpedStationNames(dumpedAreas().at(0).areaStr));
        }
        closeWindow();
        exec("DELETE FROM TVLocalArea; DELETE FROM TVChannel;");
    }
}

// A loop ends on the error page, and the stations' frame likewise.
TEST_F(DownloadFaults, RedirectLoopEndsInTheErrorPage)
{
    openWithRegions();
    site->control("redirect_loop=1");
    clickText(area()->ChkLbox, 2);
    PUMP_UNTIL(isShown(stations()->TSError));
    closeWindow();
    exec("DELETE FROM TVLocalArea;");
    openWindow();
    PUMP_UNTIL(isShown(area()->TSError));
    expectAreaErrorPage();
    EXPECT_TRUE(storedRegions().empty());
}

}  // namespace
