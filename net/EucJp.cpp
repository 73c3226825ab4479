#include "net/EucJp.h"

#include "net/BulkBuffer.h"

std::pair<unsigned char, unsigned char> EucToSjisPair(unsigned char C1, unsigned char C2)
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

std::size_t ConvertEucJpInto(std::string_view Text, char* Out)
{
    const auto* in = reinterpret_cast<const unsigned char*>(Text.data());
    const std::size_t n = Text.size();
    char* to = Out;
    std::size_t i = 0;
    while (i < n) {
        const unsigned char b = in[i];
        if (i + 1 < n && b == 0x8E) {
            *to++ = static_cast<char>(in[i + 1]);
            i += 2;
        } else if (i + 1 < n && b >= 0xA0) {
            const auto [high, low] = EucToSjisPair(b, in[i + 1]);
            *to++ = static_cast<char>(high);
            *to++ = static_cast<char>(low);
            i += 2;
        } else {
            // Also a lead byte that ends the text: kept, so nothing is lost.
            *to++ = static_cast<char>(b);
            ++i;
        }
    }
    return static_cast<std::size_t>(to - Out);
}

AnsiString ConvertEucJp(std::string_view Text)
{
    AnsiString out;
    ReserveBulk(out, Text.size());
    out.resize(Text.size());
    out.resize(ConvertEucJpInto(Text, out.data()));
    return out;
}
