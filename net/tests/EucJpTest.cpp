#include "net/EucJp.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <optional>
#include <string>

namespace {

// iconv's conversion of one whole text; nullopt when it refuses any of it.
std::optional<std::string> iconvConvert(const char* to, const char* from, const std::string& text)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    std::string out(text.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    char* o = out.data();
    std::size_t outLeft = out.size();
    const std::size_t r = iconv(cd, &in, &inLeft, &o, &outLeft);
    iconv_close(cd);
    if (r == static_cast<std::size_t>(-1) || inLeft != 0)
        return std::nullopt;
    out.resize(out.size() - outLeft);
    return out;
}

TEST(EucJp, PairEqualsIconvForEveryJisX0208Character)
{
    int compared = 0;
    std::string all;
    for (unsigned row = 0xA1; row <= 0xF4; ++row)
        for (unsigned cell = 0xA1; cell <= 0xFE; ++cell) {
            const std::string euc{static_cast<char>(row), static_cast<char>(cell)};
            const auto sjis = iconvConvert("SHIFT_JIS", "EUC-JP", euc);
            if (!sjis)
                continue;  // not an assigned character
            ASSERT_EQ(sjis->size(), 2u);
            const auto [high, low] = EucToSjisPair(static_cast<unsigned char>(row), static_cast<unsigned char>(cell));
            ASSERT_EQ(high, static_cast<unsigned char>((*sjis)[0])) << std::hex << row << ' ' << cell;
            ASSERT_EQ(low, static_cast<unsigned char>((*sjis)[1])) << std::hex << row << ' ' << cell;
            all += euc;
            ++compared;
        }
    EXPECT_GE(compared, 6879) << "JIS X 0208 has 6879 characters";
    EXPECT_EQ(ConvertEucJp(all), iconvConvert("SHIFT_JIS", "EUC-JP", all).value());
}

TEST(EucJp, Convert)
{
    struct Case {
        std::string euc;
        std::string sjis;
    } cases[] = {
        {"\xA4\xA2" "A\x8E\xB1", "\x82\xA0" "A\xB1"},
        {"plain ascii\r\n", "plain ascii\r\n"},
        {"\xB0\xA1", "\x88\x9F"},
        {"A\xA4", "A\xA4"},      // a lead byte that ends the text is kept
        {"\x8E", "\x8E"},
        {"\x8F\xB0\xA1", "\x8F\x88\x9F"},  // 0x8F is copied, the pair after it converted
        {std::string("\xA4\x00", 2), std::string("\x82\x00", 2)},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ConvertEucJp(c.euc), c.sjis);
}

}  // namespace
