/*
 * Checks text cutting in two forms that must agree: free routines that shorten a std::string in
 * place, and a TStringCutter that hands out views and reports what is left through Rest(). A table
 * fixes the expected value and remainder for each edge case and is run through both forms. A
 * randomized test then uses the free routines as the reference for long sequences on one cutter,
 * and a last test covers repeated cutting until nothing is found.
 */
#include "retrieval/StringCutter.h"

#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

// Selects the routine under test; both switches in the table test map it to the free routine and
// to the cutter method of the same name.
enum class Op { CutBefore, CopyBetween, CutBetween };

// An empty value does not mean that the source is untouched. With markers S and E, "xSyz" gives an
// empty value but leaves "yz", because the start marker is consumed even when no end follows,
// while "xyz" stays whole.
struct CutCase {
    const char* name;
    Op op;
    std::string start;   // the marker of CutBefore
    // Left empty in the CutBefore rows, which never read it.
    std::string end;
    std::string source;
    std::string value;   // Head for CutBefore
    // Equals source in the CopyBetween rows, since copying must not consume anything.
    std::string rest;    // Source afterwards
};

// GoogleTest prints parameters through this operator, so a failure shows the case name instead of
// a dump of the struct.
std::ostream& operator<<(std::ostream& os, const CutCase& c)
{
    return os << c.name;
}

// S and E stand for the start and end markers; x, y, z, w for texts with neither.
const CutCase kCases[] = {
    {"before_marker_at_first_byte", Op::CutBefore, "S", "", "Sxy", "", "xy"},
    {"before_marker_in_middle", Op::CutBefore, "<!--", "", "ab<!--cd<!--e", "ab", "cd<!--e"},
    {"before_marker_at_end", Op::CutBefore, "S", "", "xyS", "xy", ""},
    {"before_absent_marker", Op::CutBefore, "S", "", "xyz", "", "xyz"},
    {"before_empty_marker", Op::CutBefore, "", "", "xyz", "", "xyz"},
    {"before_empty_source", Op::CutBefore, "S", "", "", "", ""},
    {"before_is_case_sensitive", Op::CutBefore, "</a>", "", "x</A>y", "", "x</A>y"},
    {"before_matches_second_byte", Op::CutBefore, "\x40", "", "\x93\x40z", "\x93", "z"},

    {"copy_first_pair", Op::CopyBetween, "S", "E", "xSyEzSwE", "y", "xSyEzSwE"},
    {"copy_no_end_behind_start", Op::CopyBetween, "S", "E", "xESy", "", "xESy"},
    {"copy_no_start", Op::CopyBetween, "S", "E", "xEy", "", "xEy"},
    {"copy_adjacent_markers", Op::CopyBetween, "S", "E", "xSEy", "", "xSEy"},
    {"copy_markers_do_not_overlap", Op::CopyBetween, "ab", "ba", "aba", "", "aba"},
    {"copy_empty_end_marker", Op::CopyBetween, "S", "", "xSy", "", "xSy"},
    {"copy_long_markers", Op::CopyBetween, "<A href=", "</A>", "..<A href=1>one</A><A href=2>two</A>",
     "1>one", "..<A href=1>one</A><A href=2>two</A>"},

    {"between_first_pair", Op::CutBetween, "S", "E", "xSyEzSwE", "y", "zSwE"},
    {"between_second_pair", Op::CutBetween, "S", "E", "zSwE", "w", ""},
    {"between_nothing_left", Op::CutBetween, "S", "E", "", "", ""},
    {"between_without_start", Op::CutBetween, "S", "E", "xEz", "x", "z"},
    {"between_start_without_end", Op::CutBetween, "S", "E", "xSyz", "", "yz"},
    {"between_neither", Op::CutBetween, "S", "E", "xyz", "", "xyz"},
    {"between_adjacent_markers", Op::CutBetween, "S", "E", "xSEzSwE", "", "zSwE"},
    {"between_end_before_start", Op::CutBetween, "S", "E", "xEySzEw", "z", "w"},
    {"between_empty_start_marker", Op::CutBetween, "", "E", "xEy", "x", "y"},
    {"between_option_entries", Op::CutBetween, "<OPTION ", "->", "\n<OPTION v=\"#3\" >A</OPTION><!-- 3 -->\n",
     "v=\"#3\" >A</OPTION><!-- 3 -", "\n"},
};

class StringCutterCases : public ::testing::TestWithParam<CutCase> {};

// Runs one row through both forms, each starting from the same text, and checks value and
// remainder separately.
TEST_P(StringCutterCases, FreeRoutinesAndCutterAgree)
{
    const CutCase& c = GetParam();
    // The free routines cut from this copy, so c.source is still whole when the cutter is built
    // from it below.
    std::string source = c.source;
    // A non-empty start value shows that a routine which finds nothing clears the output instead
    // of leaving it alone.
    std::string value = "stale";
    switch (c.op) {
    case Op::CutBefore: CutBefore(c.start, source, value); break;
    case Op::CopyBetween: CopyBetween(c.start, c.end, source, value); break;
    case Op::CutBetween: CutBetween(c.start, c.end, source, value); break;
    }
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(source, c.rest);

    TStringCutter cutter(c.source);
    std::string_view got;
    switch (c.op) {
    case Op::CutBefore: got = cutter.CutBefore(c.start); break;
    case Op::CopyBetween: got = cutter.CopyBetween(c.start, c.end); break;
    case Op::CutBetween: got = cutter.CutBetween(c.start, c.end); break;
    }
    EXPECT_EQ(got, c.value);
    EXPECT_EQ(cutter.Rest(), c.rest);
}

// The row name becomes part of the test name, so names must be unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Table, StringCutterCases, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The cutter remembers earlier searches; long random runs of mixed cuts on
// pages full of markers must still give exactly what the free routines give.
TEST(StringCutter, RememberedSearchesGiveTheSameCuts)
{
    // The fixed seed makes every run draw the same pages and cuts, so a reported round and step
    // can be reproduced.
    std::mt19937 random(20261215);
    // These markers overlap one another: in "SES" both "SE" and "ES" match, sharing the E. A
    // remembered position is thus often partly consumed by the next cut.
    const std::vector<std::string> markers = {"S", "E", "SE", "ES", "SS", "x"};
    for (int round = 0; round < 300; ++round) {
        std::string page;
        // Lengths run from 0 to 59, so empty pages occur too.
        const int length = static_cast<int>(random() % 60);
        for (int i = 0; i < length; ++i)
            page += "SEx"[random() % 3];
        // Only source shrinks; page stays intact for the cutter and for the failure messages.
        std::string source = page;
        TStringCutter cutter(page);
        for (int step = 0; step < 40; ++step) {
            const std::string& a = markers[random() % markers.size()];
            const std::string& b = markers[random() % markers.size()];
            std::string expected;
            std::string_view got;
            switch (random() % 3) {
            case 0: CutBefore(a, source, expected); got = cutter.CutBefore(a); break;
            case 1: CopyBetween(a, b, source, expected); got = cutter.CopyBetween(a, b); break;
            default: CutBetween(a, b, source, expected); got = cutter.CutBetween(a, b); break;
            }
            // ASSERT stops at the first difference, because later steps would start from differing
            // remainders and only add noise.
            ASSERT_EQ(got, expected) << "page " << page << ", round " << round << ", step " << step;
            ASSERT_EQ(cutter.Rest(), source) << "page " << page << ", round " << round << ", step " << step;
        }
    }
}

// A loop that calls CutBetween until the value comes back empty ends when no
// end marker is left, also without any start marker.
TEST(StringCutter, CutBetweenLoopEnds)
{
    std::string source = "aEbEc";
    std::vector<std::string> values;
    std::string value;
    // The values are "a" with "bEc" left, then "b" with "c" left, then empty with "c" untouched.
    // Adjacent markers also give an empty value, so such a loop can stop while text remains.
    for (CutBetween("S", "E", source, value); !value.empty(); CutBetween("S", "E", source, value))
        values.push_back(value);
    EXPECT_EQ(values, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(source, "c");
}

}  // namespace
