#include "net/EucJp.h"

#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Text converted part by part, the parts ending at Cuts (ascending), each
// part after what the one before left over -- as a program reading a file
// piece by piece does.
std::string convertInParts(std::string_view text, const std::vector<std::size_t>& cuts)
{
    std::string out;
    std::string pending;
    std::size_t from = 0;
    for (std::size_t k = 0; k <= cuts.size(); ++k) {
        const bool last = k == cuts.size();
        const std::size_t to = last ? text.size() : cuts[k];
        pending.append(text.substr(from, to - from));
        from = to;
        std::string room(pending.size(), '\0');
        const TEucJpPartResult done = ConvertEucJpPart(pending, room.data(), last);
        EXPECT_LE(done.Written, pending.size());
        EXPECT_LE(pending.size() - done.Read, 1u) << "at most a lead byte waits";
        out.append(room, 0, done.Written);
        pending.erase(0, done.Read);
    }
    EXPECT_EQ(pending, "") << "the last part takes everything";
    return out;
}

// Every text the program may read: random bytes, dense in lead bytes, and
// JIS X 0208 text with kana and ASCII.
std::vector<std::string> textsToSplit(std::size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random() % 2 ? 0x80 + random() % 0x80 : random() % 0x80);
    const std::string units[] = {"\xB0\xA1", "\xA4\xA2", "\x8E\xB1", "A", "\r\n", "\xF4\xA6", "\x8F\xB0\xA1"};
    std::string japanese;
    while (japanese.size() < size)
        japanese += units[random() % std::size(units)];
    return {bytes, japanese, std::string(size, '\xA4'), std::string(size, '\x8E')};
}

TEST(EucJp, InPartsEqualsTheWholeText)
{
    // A short text cut at every offset, once and twice.
    for (const std::string& text : textsToSplit(40, 7)) {
        const std::string whole = ConvertEucJp(text);
        for (std::size_t a = 0; a <= text.size(); ++a)
            for (std::size_t b = a; b <= text.size(); ++b)
                ASSERT_EQ(convertInParts(text, {a, b}), whole) << "cut at " << a << " and " << b;
        std::vector<std::size_t> everyByte(text.size());
        for (std::size_t i = 0; i < text.size(); ++i)
            everyByte[i] = i + 1;
        EXPECT_EQ(convertInParts(text, everyByte), whole) << "a byte at a time";
    }
    // A long one at random offsets, empty parts included.
    std::mt19937 random(1216);
    for (const std::string& text : textsToSplit(300000, 8))
        for (int round = 0; round < 20; ++round) {
            std::vector<std::size_t> cuts;
            for (std::size_t at = 0; at < text.size(); at += random() % 9000)
                cuts.push_back(at);
            ASSERT_EQ(convertInParts(text, cuts), ConvertEucJp(text)) << "round " << round;
        }
}

TEST(EucJp, PairEqualsIconvForEveryJisX0208Character)
{
    int compared = 0;
    std::string all;
    for (unsigned row = 0xA1; row <= 0xF4; ++row)
        for (unsigned cell = 0xA1; cell <= 0xFE; ++cell) {
            const std::string euc{static_cast<char>(row), static_cast<char>(cell)};
            const auto sjis = testsupport::iconvWhole("SHIFT_JIS", "EUC-JP", euc);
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
    EXPECT_EQ(ConvertEucJp(all), testsupport::iconvWhole("SHIFT_JIS", "EUC-JP", all).value());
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

// Random bytes, long and short, dense and sparse in bytes above 0x7F and cut
// at every length around the eight-byte steps: the fast conversion must equal
// the byte-by-byte rule exactly.
TEST(EucJp, EqualsTheByteByByteRuleOnRandomBytes)
{
    std::mt19937 random(20261215);
    struct Mix {
        int highPercent;
        unsigned char firstHigh;  // the smallest byte drawn above 0x7F
    } mixes[] = {{0, 0x80}, {3, 0x80}, {30, 0x80}, {100, 0x80}, {50, 0x8E}, {10, 0xA0}};
    for (const Mix& mix : mixes)
        for (std::size_t size : {0u, 1u, 2u, 7u, 8u, 9u, 15u, 16u, 17u, 31u, 64u, 1000u, 65537u}) {
            std::string text(size, '\0');
            for (char& c : text) {
                const bool high = static_cast<int>(random() % 100) < mix.highPercent;
                c = static_cast<char>(high ? mix.firstHigh + random() % (256u - mix.firstHigh) : random() % 0x80);
            }
            ASSERT_EQ(ConvertEucJp(text), ConvertEucJpPlain(text))
                << "size " << size << ", " << mix.highPercent << "% high from 0x" << std::hex << int(mix.firstHigh);
            // Every start and end inside a short text, so each byte is met at each place of an eight-byte step.
            if (size == 31)
                for (std::size_t from = 0; from < size; ++from)
                    for (std::size_t to = from; to <= size; ++to) {
                        const std::string_view part = std::string_view(text).substr(from, to - from);
                        ASSERT_EQ(ConvertEucJp(part), ConvertEucJpPlain(part)) << from << ".." << to;
                    }
        }
}

// Random valid text, as the site writes it (ASCII runs, kanji and kana,
// half-width kana), equals iconv's conversion.
TEST(EucJp, EqualsIconvOnRandomJapaneseText)
{
    std::vector<std::string> characters;
    for (unsigned row = 0xA1; row <= 0xF4; ++row)
        for (unsigned cell = 0xA1; cell <= 0xFE; ++cell) {
            const std::string euc{static_cast<char>(row), static_cast<char>(cell)};
            if (testsupport::iconvWhole("SHIFT_JIS", "EUC-JP", euc))
                characters.push_back(euc);
        }
    for (unsigned kana = 0xA1; kana <= 0xDF; ++kana)
        characters.push_back(std::string{'\x8E', static_cast<char>(kana)});
    std::mt19937 random(1215);
    for (int text = 0; text < 50; ++text) {
        std::string euc;
        while (euc.size() < 4000) {
            if (random() % 2 == 0) {
                const std::size_t run = random() % 20;
                for (std::size_t i = 0; i < run; ++i)
                    euc += static_cast<char>(0x20 + random() % 0x5F);
            } else {
                euc += characters[random() % characters.size()];
            }
        }
        const auto expected = testsupport::iconvWhole("SHIFT_JIS", "EUC-JP", euc);
        ASSERT_TRUE(expected.has_value());
        ASSERT_EQ(ConvertEucJp(euc), *expected) << "text " << text;
    }
}

}  // namespace
