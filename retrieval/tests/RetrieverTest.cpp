// The three retrievers against the demo listing site over real HTTP.

#include "db/DBTvBroadcast.h"
#include "db/DBTvLocalArea.h"
#include "net/WinSockVHttpClient.h"
#include "platform/async/SocketLibrary.h"
#include "platform/core/DateTime.h"
#include "retrieval/GetTvChOnTvJapanEx.h"
#include "retrieval/GetTvChOnTvJapanUv.h"
#include "retrieval/GetTvLocalArea.h"
#include "retrieval/ListingRequest.h"
#include "testsupport/DemoSite.h"
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

namespace {

using testsupport::DemoSite;
using testsupport::fromHex;
using namespace std::chrono_literals;

// What a retriever raised, and with which sender.
struct Outcome {
    int complete = 0;
    int error = 0;
    // Once one event has come with a wrong sender this stays false, whatever follows.
    bool senderOk = true;
    int total() const { return complete + error; }
};

// Both handlers keep references, so the retriever and the Outcome must live as long as events can
// come. Several retrievers may share one Outcome, and calling this again moves a retriever to
// another one.
template <class Retriever>
void watch(Retriever& r, Outcome& o)
{
    r.OnComplete = [&r, &o](TObject* Sender) {
        ++o.complete;
        o.senderOk = o.senderOk && Sender == &r;
    };
    r.OnError = [&r, &o](TObject* Sender) {
        ++o.error;
        o.senderOk = o.senderOk && Sender == &r;
    };
}

struct Area {
    std::string AreaStr;
    std::string Name;
    // Lets whole lists be compared with one EXPECT_EQ, order included.
    bool operator==(const Area&) const = default;
};

// The name is left out, as it holds Shift-JIS bytes. Two areas that differ in the name alone
// therefore print alike.
std::ostream& operator<<(std::ostream& os, const Area& a)
{
    return os << "{" << a.AreaStr << "}";
}

struct Station {
    int PageNo;
    int ChannelNo;
    std::string AreaStr;
    std::string Name;
    bool operator==(const Station&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Station& s)
{
    return os << "{page " << s.PageNo << ", ch " << s.ChannelNo << ", " << s.AreaStr << "}";
}

// Copies the values out, so that they can still be compared after another Start has changed the
// list.
std::vector<Area> areasOf(const TDBTvLocalAreaItems& list)
{
    std::vector<Area> out;
    for (int i = 0; i < list.Count(); ++i)
        out.push_back({list.Items(i)->AreaStr, list.Items(i)->Name});
    return out;
}

// Takes the four fields the demo site can also report about its own pages; the tests check the
// remaining ones separately.
std::vector<Station> stationsOf(const TDBTvBroadcastItems& list)
{
    std::vector<Station> out;
    for (int i = 0; i < list.Count(); ++i) {
        const TDBTvBroadcastItem* c = list.Items(i);
        out.push_back({c->PageNo, c->ChannelNo, c->AreaStr, c->Name});
    }
    return out;
}

// What the site itself says the pages hold.
std::vector<Area> siteAreas()
{
    std::vector<Area> out;
    // Each row holds the area code and then the name in hex, which carries the Shift-JIS bytes
    // through the text output unchanged.
    for (const auto& row : DemoSite::dump("areas"))
        out.push_back({row.at(0), fromHex(row.at(1))});
    return out;
}

std::vector<Station> siteStations(const std::string& tikicd)
{
    std::vector<Station> out;
    // The columns are page, channel, area code and the name in hex.
    for (const auto& row : DemoSite::dump(tikicd))
        out.push_back({std::stoi(row.at(0)), std::stoi(row.at(1)), row.at(2), fromHex(row.at(3))});
    return out;
}

// The request line a retriever sends at time T.
std::string areaLine(TDateTime T)
{
    // In these formats nn stands for minutes: 21:03 on 14 December 2026 gives s_hiduke=20261214
    // and s_jikan=2103.
    return "GET /areachange/areaselect.php3?s_hiduke=" + FormatDateTime("yyyymmdd", T) +
           "&s_jikan=" + FormatDateTime("hhnn", T) + "&tv=1&force=1 HTTP/1.0";
}

// With an empty code the parameter is left out altogether, so "frame=off" is followed directly by
// "&way=v".
std::string gridLine(const std::string& tikicd, TDateTime T)
{
    return "GET /program/gridNormal.php?frame=off" + (tikicd.empty() ? std::string() : "&tikicd=" + tikicd) +
           "&way=v&page=1&genre=all&hour_select=6&s_hiduke=" + FormatDateTime("yyyymmdd", T) +
           "&s_jikan=" + FormatDateTime("hhnn", T) + " HTTP/1.0";
}

// The request line without its date and time, for comparing two requests.
std::string withoutTime(const std::string& line)
{
    // Two requests of one test may fall into different minutes, so both values are blanked before
    // the comparison.
    return std::regex_replace(line, std::regex("s_hiduke=[0-9]*&s_jikan=[0-9]*"), "s_hiduke=&s_jikan=");
}

class Retrievers : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testsupport::ensureCoreApplication(); }

    // Starts a demo site with Args and points the retrievers at it.
    DemoSite& startSite(const std::vector<std::string>& Args = {})
    {
        // Earlier sites stay in the vector and run until the test ends, so a reference returned
        // before remains valid when another site is started.
        sites_.push_back(std::make_unique<DemoSite>(Args));
        EXPECT_TRUE(sites_.back()->ok()) << "the demo site did not start";
        // The old setting must end before the new one is made; otherwise what it puts back on
        // ending would overwrite the new host.
        host_.reset();
        host_.emplace(kListingHostVariable, sites_.back()->host());
        return *sites_.back();
    }

    // Runs the event loop until the retriever has raised its outcome, then a
    // little longer so that a second, wrong outcome would show.
    static void settle(const Outcome& o, int expected = 1)
    {
        // The expected number counts all outcomes since the Outcome was made, so a test that
        // starts a second time passes 2. A timeout returns from this helper only, and the test
        // goes on.
        ASSERT_TRUE(testsupport::pumpUntil([&] { return o.total() >= expected; }, 20s))
            << "no outcome from the retriever";
        testsupport::pumpFor(150ms);
    }

    // The order matters: home_ must exist before xdg_ takes its path, and host_, declared last, is
    // undone before the sites stop.
    testsupport::TempDir home_;
    testsupport::EnvValue xdg_{"XDG_DATA_HOME", home_.str()};
    TSocketLibrary sockets_;
    std::vector<std::unique_ptr<DemoSite>> sites_;
    std::optional<testsupport::EnvValue> host_;
};

// --- Requests ---------------------------------------------------------------

enum class Kind { Area, Terrestrial, Satellite };

struct RequestCase {
    const char* name;
    Kind kind;
    std::string areaCode;  // Terrestrial
    TBroadcastKind broadcast;  // Satellite
    // An empty code stands for a request without the tikicd parameter, not for one with an empty
    // value.
    std::string tikicd;    // expected; empty: none sent
    bool completes;
};

std::ostream& operator<<(std::ostream& os, const RequestCase& c)
{
    return os << c.name;
}

class RequestLines : public Retrievers, public ::testing::WithParamInterface<RequestCase> {};

TEST_P(RequestLines, AreExactlyAsTheSiteExpects)
{
    const RequestCase& c = GetParam();
    DemoSite& site = startSite();
    Outcome o;
    TGetTvLocalArea area;
    TGetTvChOnTvJapanUv uv;
    TGetTvOnTvJapanEx ex;
    // All three share one Outcome, so an event from a retriever that was not started would be
    // counted and fail the test.
    watch(area, o);
    watch(uv, o);
    watch(ex, o);

    // The request takes its time between the two readings. If the minute turns in between, as from
    // 21:03 to 21:04, the line may match either of them.
    const TDateTime before = Now();
    switch (c.kind) {
    case Kind::Area: area.Start(); break;
    case Kind::Terrestrial: uv.Start(c.areaCode); break;
    case Kind::Satellite: ex.Start(c.broadcast); break;
    }
    settle(o);
    const TDateTime after = Now();

    EXPECT_EQ(o.complete, c.completes ? 1 : 0);
    EXPECT_EQ(o.error, c.completes ? 0 : 1);
    // A failing station download asks four times, always the same.
    const auto lines = site.requestLines();
    // One request for the regions or for any success, otherwise four: the first attempt and three
    // retries.
    ASSERT_EQ(lines.size(), c.kind == Kind::Area || c.completes ? 1u : 4u);
    for (const std::string& line : lines) {
        if (c.kind == Kind::Area)
            EXPECT_TRUE(line == areaLine(before) || line == areaLine(after)) << line;
        else
            EXPECT_TRUE(line == gridLine(c.tikicd, before) || line == gridLine(c.tikicd, after)) << line;
    }
}

// The two failing cases are the ones without a code: a terrestrial start without an area, and a
// satellite retriever asked for the terrestrial kind before any other. E2 and CATV share the code
// 3003.
INSTANTIATE_TEST_SUITE_P(
    Retrievers, RequestLines,
    ::testing::Values(RequestCase{"regions", Kind::Area, "", TBroadcastKind::Terrestrial, "", true},
                      RequestCase{"terrestrial", Kind::Terrestrial, "0080", TBroadcastKind::Terrestrial, "0080", true},
                      RequestCase{"terrestrial_without_area", Kind::Terrestrial, "", TBroadcastKind::Terrestrial, "", false},
                      RequestCase{"bs_digital", Kind::Satellite, "", TBroadcastKind::Bs, "3001", true},
                      RequestCase{"cs", Kind::Satellite, "", TBroadcastKind::Cs, "1000", true},
                      RequestCase{"e2", Kind::Satellite, "", TBroadcastKind::E2, "3003", true},
                      RequestCase{"catv", Kind::Satellite, "", TBroadcastKind::Catv, "3003", true},
                      RequestCase{"region_kind_first", Kind::Satellite, "", TBroadcastKind::Terrestrial, "", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Retrievers, KindsThreeAndFourSendTheSameRequest)
{
    DemoSite& site = startSite();
    Outcome o;
    TGetTvOnTvJapanEx ex;
    watch(ex, o);
    ex.Start(TBroadcastKind::E2);
    settle(o);
    // Copied now, because the second Start below works on the same list.
    const auto e2 = stationsOf(*ex.Channels());
    ex.Start(TBroadcastKind::Catv);
    settle(o, 2);
    EXPECT_EQ(o.complete, 2);
    // Equal to the first result and not twice as long: a station download replaces the list, while
    // a region download appends.
    EXPECT_EQ(stationsOf(*ex.Channels()), e2);
    const auto lines = site.requestLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(withoutTime(lines[0]), withoutTime(lines[1]));
}

// The terrestrial kind has no code of its own here, so the retriever sends the one left from the
// CS download and completes. A fresh retriever has none to send and fails, as the
// region_kind_first case shows.
TEST_F(Retrievers, KindListedByRegionKeepsTheLastSiteCode)
{
    DemoSite& site = startSite();
    Outcome o;
    TGetTvOnTvJapanEx ex;
    watch(ex, o);
    ex.Start(TBroadcastKind::Cs);
    settle(o);
    ex.Start(TBroadcastKind::Terrestrial);
    settle(o, 2);
    EXPECT_EQ(o.complete, 2);
    EXPECT_EQ(ex.SiteCode, "1000");
    const auto lines = site.requestLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(withoutTime(lines[0]), withoutTime(lines[1]));
}

// --- Records ----------------------------------------------------------------

TEST_F(Retrievers, RegionsAreCutAndASecondDownloadAppends)
{
    startSite();
    const auto expected = siteAreas();
    // Makes sure the site really reported its regions; two empty lists would compare equal as
    // well.
    ASSERT_GT(expected.size(), 40u);
    Outcome o;
    TGetTvLocalArea area;
    watch(area, o);
    area.Start();
    settle(o);
    ASSERT_EQ(o.complete, 1);
    EXPECT_TRUE(o.senderOk);
    EXPECT_EQ(areasOf(*area.Areas()), expected);
    EXPECT_FALSE(area.Areas()->SyncDB);

    area.Start();
    settle(o, 2);
    ASSERT_EQ(o.complete, 2);
    // The expected result is the full list twice in a row, with repeated regions neither merged
    // nor sorted.
    auto twice = expected;
    twice.insert(twice.end(), expected.begin(), expected.end());
    EXPECT_EQ(areasOf(*area.Areas()), twice);
    EXPECT_EQ(o.error, 0);
}

TEST_F(Retrievers, TerrestrialStationsAreCut)
{
    startSite();
    // A new retriever for each code, so nothing is carried over from the area before.
    for (const std::string code : {"0010", "0080", "0131", "0160"}) {
        Outcome o;
        TGetTvChOnTvJapanUv uv;
        watch(uv, o);
        uv.Start(code);
        settle(o);
        ASSERT_EQ(o.complete, 1) << code;
        EXPECT_TRUE(o.senderOk);
        EXPECT_EQ(stationsOf(*uv.Channels()), siteStations(code)) << code;
        // The site's own report does not hold these fields; the retriever sets them itself, to the
        // same values for each terrestrial station.
        for (int i = 0; i < uv.Channels()->Count(); ++i) {
            const TDBTvBroadcastItem* c = uv.Channels()->Items(i);
            EXPECT_EQ(c->ModeInt, 0);
            EXPECT_EQ(c->GenreName, kTerrestrialGenre);
            EXPECT_EQ(c->ChannelEx, -1);
            EXPECT_TRUE(c->UseTvGuide);
        }
    }
}

TEST_F(Retrievers, SatelliteStationsAreCutWithTheirKindAndTheBsDigitalGenre)
{
    startSite();
    // CATV is not in the list: it sends the same request as E2, which a test above covers.
    for (TBroadcastKind kind : {TBroadcastKind::Bs, TBroadcastKind::Cs, TBroadcastKind::E2}) {
        SCOPED_TRACE(KindInfo(kind).ExportName);
        Outcome o;
        TGetTvOnTvJapanEx ex;
        watch(ex, o);
        ex.Start(kind);
        settle(o);
        ASSERT_EQ(o.complete, 1);
        EXPECT_TRUE(o.senderOk);
        EXPECT_EQ(stationsOf(*ex.Channels()), siteStations(std::string(KindInfo(kind).SiteCode)));
        for (int i = 0; i < ex.Channels()->Count(); ++i) {
            const TDBTvBroadcastItem* c = ex.Channels()->Items(i);
            // The kind is told by ModeInt alone, since the genre is the same for all three kinds.
            EXPECT_EQ(c->ModeInt, ModeIntOf(kind));
            EXPECT_EQ(c->GenreName, kSatelliteGenre);
            EXPECT_EQ(c->ChannelEx, -1);
            EXPECT_TRUE(c->UseTvGuide);
        }
    }
}

// Half-width katakana and JIS kanji arrive as Shift-JIS.
TEST_F(Retrievers, NamesArriveInShiftJis)
{
    startSite();
    Outcome o;
    TGetTvChOnTvJapanUv uv;
    watch(uv, o);
    uv.Start("0080");
    settle(o);
    ASSERT_EQ(o.complete, 1);
    // The station looked at is the seventh, so a shorter list must stop the test before it is
    // indexed.
    ASSERT_GE(uv.Channels()->Count(), 7);
    // Four half-width characters of one byte each, then two kanji of two bytes each: eight bytes
    // in all.
    EXPECT_EQ(uv.Channels()->Items(6)->Name, "\xC3\xDA\xCB\xDE\x93\x8C\x8B\x9E");  // ﾃﾚﾋﾞ東京
    EXPECT_EQ(uv.Channels()->Items(6)->PageNo, 1);
    EXPECT_EQ(uv.Channels()->Items(6)->ChannelNo, 12);
}

// The site may be slow, trickle, leave the length out, keep the connection
// open or ask for credentials: the lists come out whole all the same.
TEST_F(Retrievers, SiteManners)
{
    // The last two ask for credentials. The test sets none on the client, so the site is told to
    // expect an empty name and an empty password.
    const std::vector<std::vector<std::string>> manners = {
        {"--trickle", "97"},
        {"--no-content-length"},
        {"--delay", "0.3"},
        {"--keep-alive"},
        {"--auth", "basic", "--user", "", "--password", ""},
        {"--auth", "digest", "--user", "", "--password", ""},
    };
    const auto expected = siteStations("3001");
    for (const auto& manner : manners) {
        startSite(manner);
        Outcome o;
        TGetTvOnTvJapanEx ex;
        watch(ex, o);
        // The second round uses the same retriever, so it also covers a connection that was kept
        // open and a list that already holds stations.
        for (int round = 1; round <= 2; ++round) {
            ex.Start(TBroadcastKind::Bs);
            settle(o, round);
            ASSERT_EQ(o.complete, round) << manner[0];
            EXPECT_EQ(stationsOf(*ex.Channels()), expected) << manner[0];
        }
        EXPECT_EQ(o.error, 0) << manner[0];
    }
}

// --- Failures and retries ---------------------------------------------------

TEST_F(Retrievers, StationDownloadSucceedsAtTheSecondAttempt)
{
    const auto expected = siteStations("0080");
    // These cover an error status, a broken connection, a page cut off in the middle and a
    // complete page without the expected markers. Each must count as a failed attempt.
    const std::vector<std::vector<std::string>> faults = {
        {"--fail-with", "500"}, {"--fail-with", "404"}, {"--fail-with", "reset"},
        {"--fail-with", "close"}, {"--fail-with", "mid-body"}, {"--fail-with", "no-markers"},
        // The second attempt goes over the connection the first one kept open.
        {"--fail-with", "500", "--keep-alive"},
    };
    for (const auto& fault : faults) {
        // The site spoils the first request only and serves the second one properly.
        std::vector<std::string> args = {"--fail-first", "1"};
        args.insert(args.end(), fault.begin(), fault.end());
        DemoSite& site = startSite(args);
        const std::string mode = fault[1] + (fault.size() > 2 ? " " + fault[2] : "");
        Outcome o;
        TGetTvChOnTvJapanUv uv;
        watch(uv, o);
        uv.Start("0080");
        settle(o);
        EXPECT_EQ(o.complete, 1) << mode;
        EXPECT_EQ(o.error, 0) << mode;
        // The count holds repeats, not requests: two requests make one retry.
        EXPECT_EQ(uv.RetryCount, 1) << mode;
        EXPECT_EQ(site.requestLines().size(), 2u) << mode;
        EXPECT_EQ(stationsOf(*uv.Channels()), expected) << mode;
    }
    // The satellite retriever must retry in the same way; one kind of fault is enough to show it.
    DemoSite& site = startSite({"--fail-first", "1", "--fail-with", "reset"});
    Outcome o;
    TGetTvOnTvJapanEx ex;
    watch(ex, o);
    ex.Start(TBroadcastKind::Cs);
    settle(o);
    EXPECT_EQ(o.complete, 1);
    EXPECT_EQ(o.error, 0);
    EXPECT_EQ(site.requestLines().size(), 2u);
}

// The fifth request would succeed: a retriever that asked once more would complete.
TEST_F(Retrievers, FourFailuresRaiseOnErrorOnce)
{
    for (const std::string mode : {"500", "reset"}) {
        {
            // The block ends with the retriever destroyed, so the satellite run below starts with
            // nothing left over.
            DemoSite& site = startSite({"--fail-first", "4", "--fail-with", mode});
            Outcome o;
            TGetTvChOnTvJapanUv uv;
            watch(uv, o);
            uv.Start("0010");
            settle(o);
            EXPECT_EQ(o.error, 1) << mode;
            EXPECT_EQ(o.complete, 0) << mode;
            EXPECT_TRUE(o.senderOk);
            EXPECT_EQ(site.requestLines().size(), 4u) << mode;
        }
        {
            DemoSite& site = startSite({"--fail-first", "4", "--fail-with", mode});
            Outcome o;
            TGetTvOnTvJapanEx ex;
            watch(ex, o);
            ex.Start(TBroadcastKind::Bs);
            settle(o);
            EXPECT_EQ(o.error, 1) << mode;
            EXPECT_EQ(o.complete, 0) << mode;
            EXPECT_EQ(site.requestLines().size(), 4u) << mode;
            // A new start counts its retries afresh.
            ex.Start(TBroadcastKind::Bs);
            // This is the fifth request, which the site serves, so the second outcome is a success
            // at the first attempt and the retry count is back at 0.
            settle(o, 2);
            EXPECT_EQ(o.complete, 1) << mode;
            EXPECT_EQ(ex.RetryCount, 0) << mode;
        }
    }
}

TEST_F(Retrievers, RegionDownloadFailsAtOnceAndKeepsItsAreas)
{
    startSite();
    Outcome o;
    TGetTvLocalArea area;
    watch(area, o);
    area.Start();
    settle(o);
    ASSERT_EQ(o.complete, 1);
    const auto before = areasOf(*area.Areas());

    // The retriever made earlier asks the new site, so the host setting is read again at each
    // Start and not just when the object is made.
    DemoSite& failing = startSite({"--fail-first", "1", "--fail-with", "reset"});
    area.Start();
    settle(o, 2);
    EXPECT_EQ(o.error, 1);
    EXPECT_EQ(o.complete, 1);
    // One request alone: unlike the station downloads, the region download does not repeat a
    // failed one.
    EXPECT_EQ(failing.requestLines().size(), 1u);
    EXPECT_EQ(areasOf(*area.Areas()), before);
}

// A region download that brings no region is a failed download, and the
// regions cut before stay as they were.
TEST_F(Retrievers, RegionDownloadWithoutRegionsFails)
{
    const std::vector<std::vector<std::string>> faults = {
        {"--status", "500"},
        {"--status", "404"},
        {"--no-markers"},
        {"--fail-first", "1", "--fail-with", "no-markers"},
        {"--fail-first", "1", "--fail-with", "500"},
    };
    startSite();
    Outcome first;
    TGetTvLocalArea area;
    watch(area, first);
    area.Start();
    settle(first);
    ASSERT_EQ(first.complete, 1);
    const auto before = areasOf(*area.Areas());
    for (const auto& fault : faults) {
        DemoSite& site = startSite(fault);
        Outcome o;
        // Moves the retriever to the Outcome of this round. The one of the round before is gone by
        // now, so this must come before the next Start.
        watch(area, o);
        area.Start();
        settle(o);
        EXPECT_EQ(o.error, 1) << fault[0] << " " << fault.back();
        EXPECT_EQ(o.complete, 0) << fault[0] << " " << fault.back();
        // The exchange itself went through and only its content was of no use, so no client error
        // code is set.
        EXPECT_EQ(area.ErrorCode, 0);
        EXPECT_EQ(site.requestLines().size(), 1u) << "the region download does not retry";
        EXPECT_EQ(areasOf(*area.Areas()), before) << fault[0];
    }
}

// A station page that comes with an error status is a failed attempt, even
// when it carries the station selector.
TEST_F(Retrievers, StationPageWithErrorStatusIsRetried)
{
    for (const std::string status : {"404", "500", "503"}) {
        DemoSite& site = startSite({"--status", status, "--status-with-page"});
        Outcome o;
        TGetTvChOnTvJapanUv uv;
        TGetTvOnTvJapanEx ex;
        watch(uv, o);
        watch(ex, o);
        uv.Start("0080");
        ex.Start(TBroadcastKind::Bs);
        // Both retrievers run at once and may finish in either order, so the test waits for two
        // outcomes before it looks at the counts.
        settle(o, 2);
        EXPECT_EQ(o.error, 2) << status;
        EXPECT_EQ(o.complete, 0) << status;
        // Four attempts by each of the two retrievers.
        EXPECT_EQ(site.requestLines().size(), 8u) << status;
        // Mended, the next start reads the stations.
        site.control("status=200");
        uv.Start("0080");
        settle(o, 3);
        // The same running site now answers with status 200, and the same retriever recovers
        // although it had used up its retries before.
        EXPECT_EQ(o.complete, 1) << status;
        EXPECT_EQ(stationsOf(*uv.Channels()), siteStations("0080"));
    }
}

// A site that streams without end is cut at the retrievers' cap, which fits
// listing pages with room to spare.
TEST_F(Retrievers, EndlessAnswerIsCutAtTheCap)
{
    startSite({"--endless"});
    Outcome o;
    TGetTvLocalArea area;
    watch(area, o);
    EXPECT_EQ(area.Client()->MaxResponseSize, kMaxListingPageSize);
    // At least 1 MiB (1048576 bytes), so lowering the cap below that fails here.
    EXPECT_GE(kMaxListingPageSize, std::size_t{1} << 20);
    area.Start();
    settle(o);
    EXPECT_EQ(o.error, 1);
    EXPECT_EQ(o.complete, 0);
    EXPECT_EQ(area.ErrorCode, kHttpErrorResponseTooLarge);
    // What came in before the cut is not read for regions.
    EXPECT_EQ(area.Areas()->Count(), 0);

    // For the two station retrievers the cap is only looked up; they are not started here.
    TGetTvChOnTvJapanUv uv;
    TGetTvOnTvJapanEx ex;
    EXPECT_EQ(uv.Client()->MaxResponseSize, kMaxListingPageSize);
    EXPECT_EQ(ex.Client()->MaxResponseSize, kMaxListingPageSize);
}

TEST_F(Retrievers, UnreachableSiteRaisesOnError)
{
    // A port the site has just given up is closed.
    int port = 0;
    {
        // The port must be read while the site lives. The end of the block stops the site, and
        // nothing answers on that port afterwards.
        DemoSite gone;
        ASSERT_TRUE(gone.ok());
        port = gone.port();
    }
    testsupport::EnvValue host(kListingHostVariable, "127.0.0.1:" + std::to_string(port));
    Outcome o;
    TGetTvLocalArea area;
    TGetTvOnTvJapanEx ex;
    watch(area, o);
    watch(ex, o);
    area.Start();
    ex.Start(TBroadcastKind::Bs);
    // The satellite retriever reports only after its last attempt, so the region download may be
    // finished well before it.
    settle(o, 2);
    EXPECT_EQ(o.error, 2);
    EXPECT_EQ(o.complete, 0);
}

// An address no route leads to fails in connect() itself; the retrievers
// still report from the event loop, after Start has returned, and the station
// retrievers make their four attempts (a multicast address: TCP cannot reach it).
TEST_F(Retrievers, ImmediateConnectFailureComesAfterStart)
{
    testsupport::EnvValue host(kListingHostVariable, "224.0.0.1:9");
    Outcome o;
    TGetTvLocalArea area;
    TGetTvChOnTvJapanUv uv;
    TGetTvOnTvJapanEx ex;
    watch(area, o);
    watch(uv, o);
    watch(ex, o);
    area.Start();
    // Checked after each Start and before the next one, so a failure here names the retriever that
    // reported too early.
    EXPECT_EQ(o.total(), 0) << "the region download reported inside Start";
    uv.Start("0080");
    EXPECT_EQ(o.total(), 0) << "the terrestrial download reported inside Start";
    ex.Start(TBroadcastKind::Bs);
    EXPECT_EQ(o.total(), 0) << "the satellite download reported inside Start";
    settle(o, 3);
    EXPECT_EQ(o.error, 3);
    // The four attempts are the first one and kMaxRetries repeats.
    EXPECT_EQ(uv.RetryCount, kMaxRetries);
    EXPECT_EQ(ex.RetryCount, kMaxRetries);
    // Only that a code is set is checked; which one it is depends on how the system refuses the
    // connection.
    EXPECT_NE(area.ErrorCode, 0);
}

// The retriever may be freed in its own handler.
TEST_F(Retrievers, HandlerMayFreeTheRetriever)
{
    // Both first answers are error pages: the region download fails with its
    // own, then the station download completes at its retry. One after the
    // other, so that no retry can take the region download's error page.
    startSite({"--fail-first", "2"});
    // Held by pointers so that the handlers can destroy them; both calls are then still inside the
    // object that raised the event.
    auto uv = std::make_unique<TGetTvChOnTvJapanUv>();
    auto area = std::make_unique<TGetTvLocalArea>();
    int done = 0;
    // Nothing in the handler may touch its captures after the reset.
    uv->OnComplete = [&](TObject*) { ++done; uv.reset(); };
    area->OnError = [&](TObject*) { ++done; area.reset(); };
    area->Start();
    // The station download must not start before this, or it could use up the second error page
    // that it needs itself.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return done == 1; }, 20s));
    EXPECT_EQ(area, nullptr);
    uv->Start("0010");
    ASSERT_TRUE(testsupport::pumpUntil([&] { return done == 2; }, 20s));
    EXPECT_EQ(uv, nullptr);

    // Also when the failure is a refused host setting.
    testsupport::EnvValue bad(kListingHostVariable, "bad host");
    // This failure comes from the queued refusal and not from a connection, so freeing the object
    // there is tried separately.
    auto ex = std::make_unique<TGetTvOnTvJapanEx>();
    ex->OnError = [&](TObject*) { ++done; ex.reset(); };
    ex->Start(TBroadcastKind::Bs);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return done == 3; }, 20s));
    EXPECT_EQ(ex, nullptr);
}

// --- The host setting -------------------------------------------------------

// A refused host setting sends nothing anywhere: each retriever ends with
// OnError from the event loop, after Start has returned, without retrying.
TEST_F(Retrievers, RefusedHostSettingSendsNoRequest)
{
    DemoSite& site = startSite();
    const std::string port = std::to_string(site.port());
    // All but the last carry the port of the running site, so a request that slipped through would
    // be seen there.
    const std::vector<std::string> settings = {
        "127.0.0.1\r\nX-Injected: yes:" + port,
        "127.0.0.1 :" + port,
        "127.0.0.1\x01:" + port,
        "127.0.0.1:" + port + "\r\n",
        "127.0.0.1:0",
    };
    for (const std::string& setting : settings) {
        // Stands above the host set by startSite for one round, and gives it back at the end of
        // the round.
        testsupport::EnvValue host(kListingHostVariable, setting);
        Outcome o;
        TGetTvLocalArea area;
        TGetTvChOnTvJapanUv uv;
        TGetTvOnTvJapanEx ex;
        watch(area, o);
        watch(uv, o);
        watch(ex, o);
        area.Start();
        uv.Start("0080");
        ex.Start(TBroadcastKind::Bs);
        EXPECT_EQ(o.total(), 0) << "an outcome inside Start";
        settle(o, 3);
        EXPECT_EQ(o.error, 3);
        EXPECT_EQ(o.complete, 0);
        EXPECT_EQ(area.ErrorCode, kHttpErrorBadHost);
        EXPECT_EQ(uv.ErrorCode, kHttpErrorBadHost);
        EXPECT_EQ(ex.ErrorCode, kHttpErrorBadHost);
        // A refusal is not a failed attempt, so nothing is counted and nothing is repeated.
        EXPECT_EQ(uv.RetryCount, 0);
        // The message names the setting, and the three retrievers must give the same text.
        EXPECT_NE(area.ErrorText.find(kListingHostVariable), std::string::npos) << area.ErrorText;
        EXPECT_EQ(uv.ErrorText, area.ErrorText);
        EXPECT_EQ(ex.ErrorText, area.ErrorText);
        EXPECT_EQ(site.requests(), 0) << site.heads();
    }
    // Mended, the same retriever asks again and completes.
    testsupport::EnvValue bad(kListingHostVariable, "127.0.0.1 ");
    Outcome o;
    TGetTvLocalArea area;
    watch(area, o);
    area.Start();
    settle(o);
    EXPECT_EQ(o.error, 1);
    // Made while the refused setting is still in place, and takes precedence over it until the
    // test ends.
    testsupport::EnvValue good(kListingHostVariable, site.host());
    area.Start();
    settle(o, 2);
    EXPECT_EQ(o.complete, 1);
    // A success clears the message that the refusal left behind.
    EXPECT_TRUE(area.ErrorText.empty());
    // The only request in the whole test; the refused starts sent none.
    EXPECT_EQ(site.requests(), 1);
}

// A refusal still queued is dropped by a new start that may ask.
TEST_F(Retrievers, StartAfterARefusalReplacesIt)
{
    DemoSite& site = startSite();
    Outcome o;
    TGetTvChOnTvJapanUv uv;
    watch(uv, o);
    {
        // Ends with the block, so the second Start sees the host of the demo site again. The event
        // loop does not run between the two, so the refusal is still waiting when the second Start
        // comes.
        testsupport::EnvValue bad(kListingHostVariable, "x y");
        uv.Start("0080");
    }
    uv.Start("0080");
    settle(o);
    EXPECT_EQ(o.complete, 1);
    // Had the refusal stayed queued, there would be two outcomes here, one of them an error.
    EXPECT_EQ(o.error, 0);
    EXPECT_EQ(site.requests(), 1);
}


// Accepted settings name exactly one host and at most one port.
TEST(ListingHostSetting, AcceptedForms)
{
    struct Case {
        const char* setting;
        const char* host;
        std::optional<int> port;
    };
    // A DNS name has at most 63 characters in a label and 253 in all: 63 + 63 + 63 + 61 and three
    // dots make 253.
    const std::string longest = std::string(63, 'a') + "." + std::string(63, 'b') + "." + std::string(63, 'c') +
                                "." + std::string(61, 'd');  // 253 bytes
    // Upper case is kept as written, and leading zeros in a port are accepted: "00080" is 80.
    const Case cases[] = {
        {"listing.example", "listing.example", std::nullopt},
        {"127.0.0.1:8080", "127.0.0.1", 8080},
        {"localhost:1", "localhost", 1},
        {"listing.example:65535", "listing.example", 65535},
        {"LISTING-1.Example", "LISTING-1.Example", std::nullopt},
        {"listing.example:00080", "listing.example", 80},
        {longest.c_str(), longest.c_str(), std::nullopt},
    };
    for (const Case& c : cases) {
        const THostSetting setting = ParseListingHost(c.setting);
        ASSERT_TRUE(setting.Ok()) << c.setting << ": " << setting.Error;
        EXPECT_TRUE(setting.Error.empty()) << c.setting;
        EXPECT_EQ(setting.Site->Host, c.host) << c.setting;
        // Without a port in the setting the field stays empty; the 80 comes from the client and
        // not from the parser.
        EXPECT_EQ(setting.Site->Port, c.port) << c.setting;
    }
}

// Anything else is refused with a message that names the setting and what is
// wrong, and never quotes a raw control byte back.
TEST(ListingHostSetting, RefusedForms)
{
    struct Case {
        // A std::string, as one of the settings has a zero byte in the middle, where a C string
        // would end.
        std::string setting;
        const char* says;  // part of the message
    };
    // One character more than the longest accepted name: 63 + 63 + 63 + 62 and three dots make
    // 254.
    const std::string longName = std::string(63, 'a') + "." + std::string(63, 'b') + "." + std::string(63, 'c') +
                                 "." + std::string(62, 'd');  // 254 bytes
    const Case cases[] = {
        {"127.0.0.1\r\nX-Injected: yes:8080", "\\r\\nX-Injected"},
        {"127.0.0.1\r\n", "ホスト名"},
        {"listing.example\n", "ホスト名"},
        {"listing example", "ホスト名"},
        {" listing.example", "ホスト名"},
        {"listing.example :80", "ホスト名"},
        {"listing.example: 80", "ポート番号"},
        {"  listing.example:81 \n", "ホスト名"},
        {std::string("listing\0example", 15), "\\x00"},
        {"listing\x01.example", "\\x01"},
        {"listing\x7F.example", "\\x7F"},
        {"listing\xE7\x95\xAA.example", "\\xE7"},
        {"listing.example\t", "\\t"},
        {"listing.example/path", "ホスト名"},
        {"user@listing.example", "ホスト名"},
        {"listing..example", "ホスト名"},
        {".listing.example", "ホスト名"},
        {"-listing.example", "ホスト名"},
        {std::string(64, 'a') + ".example", "ホスト名"},
        {longName, "…"},
        {"256.0.0.1", "ホスト名"},
        {"127.0.0.01", "ホスト名"},
        {"12345", "ホスト名"},
        {"[::1]:80", "ホスト名"},
        {"listing.example:0", "ポート番号「0」"},
        {"listing.example:65536", "ポート番号"},
        {"listing.example:123456", "ポート番号"},
        {"listing.example:-80", "ポート番号"},
        {"listing.example:+80", "ポート番号"},
        {"listing.example:http", "ポート番号"},
        {"listing.example:", "ポート番号"},
        {"listing.example:80:81", "ポート番号"},
        {":8080", "ホスト名がありません"},
        {"", "ホスト名がありません"},
    };
    for (const Case& c : cases) {
        const THostSetting setting = ParseListingHost(c.setting);
        EXPECT_FALSE(setting.Ok()) << c.setting;
        EXPECT_NE(setting.Error.find("PEMVIK_LISTING_HOST"), std::string::npos) << setting.Error;
        EXPECT_NE(setting.Error.find(c.says), std::string::npos) << c.setting << " -> " << setting.Error;
        // The message holds UTF-8 text whose bytes are negative where char is signed; the cast
        // keeps them from counting as control bytes.
        for (const char ch : setting.Error)
            EXPECT_GE(static_cast<unsigned char>(ch), 0x20u) << c.setting << " -> " << setting.Error;
    }
    // The same check under another name, as a command-line option uses it.
    const THostSetting option = ParseHostSetting("a b", "--listing-host");
    EXPECT_FALSE(option.Ok());
    EXPECT_EQ(option.Error.find("PEMVIK_LISTING_HOST"), std::string::npos);
    // rfind with position 0 finds the name only at the very start, so the message must begin with
    // it.
    EXPECT_EQ(option.Error.rfind("--listing-host", 0), 0u) << option.Error;
}

TEST(ListingHostSetting, DefaultAndClientPort)
{
    testsupport::ensureCoreApplication();
    testsupport::TempDir home;
    testsupport::EnvValue xdg("XDG_DATA_HOME", home.str());
    // A setting of blanks counts as not set and gives the default host, although the parser itself
    // refuses an empty text.
    for (const std::optional<std::string>& unset : {std::optional<std::string>(), std::optional<std::string>("  ")}) {
        testsupport::EnvValue host(kListingHostVariable, unset);
        ASSERT_TRUE(ListingHost().Ok());
        EXPECT_EQ(ListingHost().Site->Host, kDefaultListingHost);
        EXPECT_FALSE(ListingHost().Site->Port.has_value());
    }
    TGetTvLocalArea area;
    EXPECT_EQ(area.Client()->Port, 80);
    {
        testsupport::EnvValue host(kListingHostVariable, "127.0.0.1");
        // A setting without a port changes the host and leaves the client at port 80.
        EXPECT_TRUE(ApplyListingHost(*area.Client()).Ok());
        EXPECT_EQ(area.Client()->Host, "127.0.0.1");
        EXPECT_EQ(area.Client()->Port, 80);
    }
    {
        testsupport::EnvValue host(kListingHostVariable, "localhost:8008");
        EXPECT_TRUE(ApplyListingHost(*area.Client()).Ok());
        EXPECT_EQ(area.Client()->Host, "localhost");
        EXPECT_EQ(area.Client()->Port, 8008);
    }
    {
        // A refused setting leaves the client where it was.
        testsupport::EnvValue host(kListingHostVariable, "bad host:9");
        // The setting is checked as a whole before anything is written to the client, so host and
        // port still are those of the block before.
        EXPECT_FALSE(ApplyListingHost(*area.Client()).Ok());
        EXPECT_EQ(area.Client()->Host, "localhost");
        EXPECT_EQ(area.Client()->Port, 8008);
    }
    {
        // A host chosen for the process stands above the environment.
        testsupport::EnvValue host(kListingHostVariable, "bad host:9");
        OverrideListingHost(TListingHost{"chosen.example", 8123});
        const THostSetting chosen = ListingHost();
        // The override holds for the whole process, so it is lifted before the assertions; one
        // that fails and returns early would otherwise leave it in force for later tests.
        OverrideListingHost(std::nullopt);
        ASSERT_TRUE(chosen.Ok());
        EXPECT_EQ(chosen.Site->Host, "chosen.example");
        EXPECT_EQ(chosen.Site->Port, 8123);
        // With the override gone the refused environment setting counts again.
        EXPECT_FALSE(ListingHost().Ok());
    }
}

}  // namespace
