#include "net/Base64.h"

AnsiString Base64Encode(std::string_view Text)
{
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    AnsiString r;
    r.reserve((Text.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= Text.size(); i += 3) {
        const unsigned v = static_cast<unsigned char>(Text[i]) << 16 | static_cast<unsigned char>(Text[i + 1]) << 8 |
                           static_cast<unsigned char>(Text[i + 2]);
        r += alphabet[v >> 18 & 63];
        r += alphabet[v >> 12 & 63];
        r += alphabet[v >> 6 & 63];
        r += alphabet[v & 63];
    }
    const std::size_t rest = Text.size() - i;
    if (rest > 0) {
        unsigned v = static_cast<unsigned char>(Text[i]) << 16;
        if (rest == 2)
            v |= static_cast<unsigned char>(Text[i + 1]) << 8;
        r += alphabet[v >> 18 & 63];
        r += alphabet[v >> 12 & 63];
        r += rest == 2 ? alphabet[v >> 6 & 63] : '=';
        r += '=';
    }
    return r;
}
