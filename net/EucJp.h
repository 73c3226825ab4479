#pragma once
// The listing site writes EUC-JP; the program holds code page 932.

#include "platform/core/AnsiStrings.h"

#include <cstddef>
#include <string_view>
#include <utility>

// EUC-JP to Shift-JIS, byte by byte: 0x8E pairs become the half-width kana
// byte, pairs starting 0xA0..0xFF go through EucToSjisPair, everything else
// (and a lead byte that ends the text) is copied.
AnsiString ConvertEucJp(std::string_view Text);
// The same into Out, which has room for Text.size() bytes (the result is
// never longer); returns the bytes written.
std::size_t ConvertEucJpInto(std::string_view Text, char* Out);

// Bytes of a part taken, and bytes written for them.
struct TEucJpPartResult {
    std::size_t Read = 0;
    std::size_t Written = 0;
};
// The conversion of a text that comes in parts (a file read piece by piece):
// converts Part into Out (room for Part.size() bytes). Unless Last, a lead
// byte that ends Part is not taken: it belongs in front of the next part.
// Parts given so convert exactly as ConvertEucJp converts the whole text.
TEucJpPartResult ConvertEucJpPart(std::string_view Part, char* Out, bool Last);
// The rule above, one byte at a time and nothing more: what the fast
// conversion must equal, kept for its tests and fuzz target.
AnsiString ConvertEucJpPlain(std::string_view Text);
// The Shift-JIS bytes (high, low) of the EUC-JP pair C1 C2.
std::pair<unsigned char, unsigned char> EucToSjisPair(unsigned char C1, unsigned char C2);
