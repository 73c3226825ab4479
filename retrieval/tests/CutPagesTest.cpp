// Cutting regions and stations out of pages, without the network.

#include "db/DBTvBroadcast.h"
#include "db/DBTvLocalArea.h"
#include "retrieval/GetTvChOnTvJapanEx.h"
#include "retrieval/GetTvChOnTvJapanUv.h"
#include "retrieval/GetTvLocalArea.h"
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

// The record lists look for their data folder when they are made.
class CutPages : public ::testing::Test {
protected:
    // Declared before xdg_, because members are built in declaration order and xdg_ takes its
    // value from home_.str(). Swapping the two would read a folder object that is not built yet.
    testsupport::TempDir home_;
    testsupport::EnvValue xdg_{"XDG_DATA_HOME", home_.str()};
};

// Plain copy of the two fields a page supplies, so that a whole list can be compared with one
// EXPECT_EQ through the defaulted ==.
struct Area {
    std::string AreaStr;
    std::string Name;
    bool operator==(const Area&) const = default;
};

// GoogleTest picks this up by argument-dependent lookup when a comparison fails; without it a
// mismatch would print as raw object bytes.
std::ostream& operator<<(std::ostream& os, const Area& a)
{
    return os << "{" << a.AreaStr << ", " << a.Name << "}";
}

std::vector<Area> areasOf(const TDBTvLocalAreaItems& list)
{
    std::vector<Area> out;
    for (int i = 0; i < list.Count(); ++i)
        out.push_back({list.Items(i)->AreaStr, list.Items(i)->Name});
    return out;
}

// Stops right behind the comma, so each case supplies the argument itself and can cut it short or
// leave it out.
const std::string kLink = "<A href=\"javascript:sendUrl(0,";

struct AreaCase {
    const char* name;
    std::string page;
    std::vector<Area> areas;
};

TEST_F(CutPages, AreaPages)
{
    // The expected AreaStr is "0" plus up to three bytes behind the first byte of the entry, and
    // Name starts at the ninth byte. So '010')">Sapporo gives 0010 and Sapporo, '12')"> has only
    // seven bytes and gives 012' with no name, and a lone x gives just 0. An entry of no bytes
    // ends the cutting, which is why the Sapporo link behind it is not expected either.
    const AreaCase cases[] = {
        {"links_after_the_banner_only",
         kLink + "'999')\">Last</A><!-- ad banner ends -->" + kLink + "'010')\">Sapporo</A>\n" + kLink +
             "'080')\">Tokyo</A>",
         {{"0010", "Sapporo"}, {"0080", "Tokyo"}}},
        {"without_banner_from_first_byte", kLink + "'010')\">Sapporo</A>", {{"0010", "Sapporo"}}},
        {"shift_jis_name", kLink + "'080')\">\x93\x8C\x8B\x9E</A>", {{"0080", "\x93\x8C\x8B\x9E"}}},
        {"entry_shorter_than_nine_bytes", kLink + "'12')\">" + "</A>", {{"012'", ""}}},
        {"one_byte_entry", kLink + "x</A>", {{"0", ""}}},
        {"link_without_end_stops", kLink + "'010')\">Sapporo</A>" + kLink + "'020')\">Aomori", {{"0010", "Sapporo"}}},
        {"end_before_next_link_repeats_it",
         kLink + "'010')\">Sapporo</A><A href=\"/x\">x</A>" + kLink + "'020')\">Aomori</A>",
         {{"0010", "Sapporo"}, {"0020", "Aomori"}, {"0020", "Aomori"}}},
        {"empty_link_text_stops", kLink + "</A>" + kLink + "'010')\">Sapporo</A>", {}},
        {"no_links", "<HTML>no regions today</HTML>", {}},
        {"empty_page", "", {}},
    };
    for (const AreaCase& c : cases) {
        // A new list for each case, since CutAreaPage adds to what the list already holds.
        TDBTvLocalAreaItems areas;
        CutAreaPage(c.page, areas);
        EXPECT_EQ(areasOf(areas), c.areas) << c.name;
    }
}

TEST_F(CutPages, AreasAreAppendedNotReplaced)
{
    TDBTvLocalAreaItems areas;
    const std::string page = kLink + "'010')\">Sapporo</A>";
    CutAreaPage(page, areas);
    // A page without links must leave the earlier region in place; the third cut then adds an
    // equal record, as duplicates are not merged.
    CutAreaPage("nothing", areas);
    CutAreaPage(page, areas);
    EXPECT_EQ(areasOf(areas), (std::vector<Area>{{"0010", "Sapporo"}, {"0010", "Sapporo"}}));
}

// Only the fields that come from the page. The values are given in this order in the case tables,
// so reordering the members would break those.
struct Station {
    int PageNo;
    int ChannelNo;
    std::string AreaStr;
    std::string Name;
    bool operator==(const Station&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Station& s)
{
    return os << "{page " << s.PageNo << ", ch " << s.ChannelNo << ", " << s.AreaStr << ", " << s.Name << "}";
}

std::vector<Station> stationsOf(const TDBTvBroadcastItems& list)
{
    std::vector<Station> out;
    for (int i = 0; i < list.Count(); ++i) {
        const TDBTvBroadcastItem* c = list.Items(i);
        out.push_back({c->PageNo, c->ChannelNo, c->AreaStr, c->Name});
    }
    return out;
}

// The closing comment matters: its "->" is what ends an entry, not </OPTION>. The space before >
// matters too, as the missing_pieces case, written without it, expects an empty name.
std::string option(const std::string& query, const std::string& name)
{
    return "<OPTION value=\"/program/gridNormal.php?frame=off" + query + "\" >" + name + "</OPTION><!-- c -->\n";
}

// The hour selector comes first as a decoy: its option must never turn up as a station, so the
// cutter has to look for quick_sel and not for the first SELECT.
std::string selector(const std::string& options)
{
    return "<SELECT name=\"hour_select\"><OPTION value=\"6\">6</OPTION><!-- x --></SELECT>\n"
           "<SELECT name=\"quick_sel\" onChange=\"jump(this)\">\n" + options + "</SELECT>\n";
}

struct StationCase {
    const char* name;
    std::string page;
    std::vector<Station> stations;
};

TEST_F(CutPages, StationPages)
{
    // PageNo is the page number less one: page=3 gives 2, while a missing, empty or non-numeric
    // page counts as the first and gives 0. The lowest 32-bit value wraps round to 2147483647
    // instead of failing. ChannelNo is the number behind #, sign included, or 0 when there is
    // none.
    const StationCase cases[] = {
        {"three_options_in_order",
         selector(option("&tikicd=0080&way=v&page=1&genre=all#1", "NHK") +
                  option("&tikicd=0080&way=v&page=1&genre=all#4", "\x93\xFA\x96\x7B") +
                  option("&tikicd=0080&way=v&page=2&genre=all#12", "\xC3\xDA\xCB\xDE")),
         {{0, 1, "0080", "NHK"}, {0, 4, "0080", "\x93\xFA\x96\x7B"}, {1, 12, "0080", "\xC3\xDA\xCB\xDE"}}},
        {"page_numbers",
         selector(option("&tikicd=3001&way=v#101", "no page") + option("&tikicd=3001&page=3&x#102", "three") +
                  option("&tikicd=3001&page=x&x#103", "not a number") + option("&tikicd=3001&page=&x#104", "empty") +
                  option("&tikicd=3001&page=-2147483648&x#105", "lowest")),
         {{0, 101, "3001", "no page"}, {2, 102, "3001", "three"}, {0, 103, "3001", "not a number"},
          {0, 104, "3001", "empty"}, {2147483647, 105, "3001", "lowest"}}},
        {"channel_numbers",
         selector(option("&tikicd=0010&page=1&", "no anchor") + option("&tikicd=0010&page=1&#abc", "letters") +
                  option("&tikicd=0010&page=1&#-5", "negative")),
         {{0, 0, "0010", "no anchor"}, {0, 0, "0010", "letters"}, {0, -5, "0010", "negative"}}},
        {"missing_pieces", selector("<OPTION value=\"x\">y</OPTION><!-- c -->\n"), {{0, 0, "", ""}}},
        {"no_option_but_one_end", selector("value=\"&page=4&#7\" >Lone<->"), {{3, 7, "", "Lone"}}},
        {"selector_without_end", "<SELECT name=\"quick_sel\">" + option("&page=1&#1", "NHK"), {}},
        {"selector_without_options", selector(""), {}},
        {"other_selector_only", "<SELECT name=\"station\">" + option("&page=1&#1", "NHK") + "</SELECT>", {}},
        {"empty_page", "", {}},
    };
    for (const StationCase& c : cases) {
        TDBTvBroadcastItems channels;
        const bool found = CutStationPage(c.page, channels, 0, kTerrestrialGenre);
        // The return value has to agree with the list: true exactly when the case expects at least
        // one station.
        EXPECT_EQ(found, !c.stations.empty()) << c.name;
        EXPECT_EQ(stationsOf(channels), c.stations) << c.name;
    }
}

// Both retrievers fill the fields a page does not carry with their own
// fixed values, and a new page replaces what the last one gave.
TEST_F(CutPages, RetrieversSetFixedFieldsAndReplaceTheLastPage)
{
    testsupport::ensureCoreApplication();
    // The longer page is parsed first, so a station left over from it would show in the count
    // after the shorter one.
    const std::string two = selector(option("&tikicd=3003&page=1&#1", "A") + option("&tikicd=3003&page=1&#2", "B"));
    const std::string one = selector(option("&tikicd=3003&page=1&#3", "C"));

    TGetTvChOnTvJapanUv uv;
    TGetTvOnTvJapanEx ex;
    // Lets one loop drive both retriever types. The list pointers and the lambdas refer to uv and
    // ex, which therefore have to outlive the table.
    struct Kind {
        TDBTvBroadcastItems* channels;
        std::function<bool(const std::string&)> parse;
        int mode;
        std::string_view genre;
    };
    const Kind kinds[] = {
        {uv.Channels(), [&](const std::string& b) { return uv.Parse(b); }, 0, kTerrestrialGenre},
        {ex.Channels(), [&](const std::string& b) { return ex.Parse(b); }, 1, kSatelliteGenre},
    };
    for (const Kind& k : kinds) {
        ASSERT_TRUE(k.parse(two));
        ASSERT_EQ(k.channels->Count(), 2);
        ASSERT_TRUE(k.parse(one));
        // Fatal on failure, because Items(0) below needs a record to be there.
        ASSERT_EQ(k.channels->Count(), 1);
        const TDBTvBroadcastItem* c = k.channels->Items(0);
        EXPECT_EQ(c->Name, "C");
        EXPECT_EQ(c->ChannelEx, -1);
        EXPECT_TRUE(c->UseTvGuide);
        EXPECT_EQ(c->ModeInt, k.mode);
        EXPECT_EQ(c->GenreName, k.genre);
        EXPECT_FALSE(k.channels->SyncDB);
        // A page without the selector reports failure and still empties the list, so station C
        // must not survive. c points at a record of that list and is read only before this call.
        EXPECT_FALSE(k.parse("no selector"));
        EXPECT_EQ(k.channels->Count(), 0);
    }
}

}  // namespace
