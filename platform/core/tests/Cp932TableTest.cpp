#include "platform/core/CodePage.h"
#include "platform/core/Cp932Table.h"

#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Every byte and byte pair, each alone and between ASCII letters, both ways:
// the same answer as the system converter, valid or not.
TEST(Cp932Table, EveryCodeConvertsAsTheSystemConverterDoes)
{
    std::vector<std::string> codes;
    for (unsigned a = 0; a < 0x100; ++a) {
        codes.push_back(std::string(1, static_cast<char>(a)));
        if (a >= 0x80)
            for (unsigned b = 0; b < 0x100; ++b)
                codes.push_back({static_cast<char>(a), static_cast<char>(b)});
    }
    int valid = 0, tabled = 0;
    for (const std::string& code : codes) {
        for (const std::string& text : {code, "a" + code + "z"}) {
            const auto utf8 = testsupport::iconvWhole("UTF-8", "CP932", text);
            ASSERT_EQ(Cp932ToUtf8(text), utf8) << std::hex << static_cast<unsigned>(code[0] & 0xFF);
            if (!utf8)
                continue;
            ++valid;
            tabled += Cp932TableToUtf8(text) && Cp932TableFromUtf8(*utf8);
            bool exact = false;
            if (const auto once = Cp932TableToUtf8Exact(text, exact)) {
                ASSERT_EQ(*once, *utf8);
                ASSERT_EQ(exact, testsupport::iconvWhole("CP932", "UTF-8", *utf8) == text) << *utf8;
            }
            ASSERT_EQ(Utf8ToCp932(*utf8), testsupport::iconvWhole("CP932", "UTF-8", *utf8)) << *utf8;
        }
    }
    EXPECT_GT(valid, 2 * 7000);  // the converter knows the code page
    EXPECT_GT(tabled, valid * 9 / 10);  // and the table most of it
    // Characters code page 932 has no bytes for, and broken UTF-8.
    for (const std::string text : {"\xE3\x80\x9C", "\xC2\xA5", "\xF0\x9F\x93\xBA", "\xC0\xAF", "\xE0\x80\xAF",
                                   "\xED\xA0\x80", "\xE3\x81", "\x80", "\xEF\xBF\xBE"})
        EXPECT_EQ(Utf8ToCp932(text), testsupport::iconvWhole("CP932", "UTF-8", text)) << text;
}

}  // namespace
