#include "net/EucJp.h"

#include "net/BulkBuffer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace {

constexpr std::pair<unsigned char, unsigned char> PairOf(unsigned char C1, unsigned char C2)
{
    unsigned high = (C1 + 1u) / 2 + 0x30;
    if (high >= 0xA0)
        high += 0x40;
    unsigned low = 0;
    if (C2 >= 0xA0) {
        if (C1 & 1)
            low = C2 <= 0xDF ? C2 - 0x61u : C2 - 0x60u;
        else
            low = C2 - 2u;
    }
    return {static_cast<unsigned char>(high), static_cast<unsigned char>(low)};
}

// The Shift-JIS bytes of every pair led by 0xA0..0xFF, at (lead - 0xA0) * 256
// + trail: one look-up per character in a run of kanji.
constexpr std::size_t kLeads = 0x100 - 0xA0;
using TSjisTable = std::array<std::array<unsigned char, 2>, kLeads * 256>;

constexpr TSjisTable MakeSjisTable()
{
    TSjisTable t{};
    for (unsigned lead = 0xA0; lead < 0x100; ++lead)
        for (unsigned trail = 0; trail < 0x100; ++trail) {
            const auto [high, low] = PairOf(static_cast<unsigned char>(lead), static_cast<unsigned char>(trail));
            t[(lead - 0xA0) * 256 + trail] = {high, low};
        }
    return t;
}

constexpr TSjisTable kSjis = MakeSjisTable();

constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

}  // namespace

std::pair<unsigned char, unsigned char> EucToSjisPair(unsigned char C1, unsigned char C2)
{
    return PairOf(C1, C2);
}

std::size_t ConvertEucJpInto(std::string_view Text, char* Out)
{
    return ConvertEucJpPart(Text, Out, true).Written;
}

TEucJpPartResult ConvertEucJpPart(std::string_view Part, char* Out, bool Last)
{
    const auto* in = reinterpret_cast<const unsigned char*>(Part.data());
    const std::size_t n = Part.size();
    char* to = Out;
    std::size_t i = 0;
    while (i < n) {
        // Pages are mostly ASCII: copy it eight bytes at a time. Writing all
        // eight is safe even when fewer are ASCII, as the output never runs
        // ahead of the input (to - Out <= i).
        while (i + 8 <= n) {
            std::uint64_t word;
            std::memcpy(&word, in + i, 8);
            std::memcpy(to, &word, 8);
            const std::uint64_t high = word & kHighBits;
            if (high == 0) {
                i += 8;
                to += 8;
                continue;
            }
            // The first byte in memory order with its high bit set.
            const int bit = std::endian::native == std::endian::little ? std::countr_zero(high) : std::countl_zero(high);
            const std::size_t ascii = static_cast<std::size_t>(bit) / 8;
            i += ascii;
            to += ascii;
            break;
        }
        // Then character by character by the byte-by-byte rule while the bytes
        // are not ASCII, so a run of kanji stays here.
        while (i < n) {
            const unsigned char b = in[i];
            if (b >= 0xA0 && i + 1 < n) {
                std::memcpy(to, kSjis[(b - 0xA0u) * 256 + in[i + 1]].data(), 2);
                to += 2;
                i += 2;
                // A run of kanji: four pairs at once while every lead is one
                // (the trail bytes are taken whatever they are, as above).
                while (i + 8 <= n && std::min({in[i], in[i + 2], in[i + 4], in[i + 6]}) >= 0xA0) {
                    for (std::size_t k = 0; k < 8; k += 2)
                        std::memcpy(to + k, kSjis[(in[i + k] - 0xA0u) * 256 + in[i + k + 1]].data(), 2);
                    i += 8;
                    to += 8;
                }
            } else if (b == 0x8E && i + 1 < n) {
                *to++ = static_cast<char>(in[i + 1]);
                i += 2;
            } else if (b < 0x80 && i + 8 <= n) {
                break;
            } else {
                // A lead byte that ends a part waits for its second byte.
                if (!Last && i + 1 == n && (b >= 0xA0 || b == 0x8E))
                    return {i, static_cast<std::size_t>(to - Out)};
                // Also a lead byte that ends the text: kept, so nothing is lost.
                *to++ = static_cast<char>(b);
                ++i;
            }
        }
    }
    return {n, static_cast<std::size_t>(to - Out)};
}

AnsiString ConvertEucJp(std::string_view Text)
{
    AnsiString out;
    ReserveBulk(out, Text.size());
    out.resize(Text.size());
    out.resize(ConvertEucJpInto(Text, out.data()));
    return out;
}

AnsiString ConvertEucJpPlain(std::string_view Text)
{
    AnsiString out;
    const auto* in = reinterpret_cast<const unsigned char*>(Text.data());
    const std::size_t n = Text.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char b = in[i];
        if (i + 1 < n && b == 0x8E) {
            out += static_cast<char>(in[i + 1]);
            i += 2;
        } else if (i + 1 < n && b >= 0xA0) {
            const auto [high, low] = PairOf(b, in[i + 1]);
            out += static_cast<char>(high);
            out += static_cast<char>(low);
            i += 2;
        } else {
            out += static_cast<char>(b);
            ++i;
        }
    }
    return out;
}
