/*
 * Makes outside text printable inside a message, by two rules: one escapes control bytes only and
 * keeps multibyte text intact, the other leaves nothing but printable ASCII and limits the length.
 */
#include "messages/ShownText.h"

#include <cstdio>

namespace {

// Longest part of a setting's value quoted back.
constexpr std::size_t kShownSettingBytes = 80;

void appendHex(std::string& Out, unsigned char Byte)
{
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\x%02X", Byte);
    Out += hex;
}

}  // namespace

std::string ShownControlBytes(std::string_view Value)
{
    std::string out;
    // Unsigned, so that bytes from 0x80 up do not turn negative and pass for control bytes.
    for (const unsigned char c : Value) {
        if (c < 0x20 || c == 0x7F)
            appendHex(out, c);
        else
            out += static_cast<char>(c);
    }
    return out;
}

std::string ShownSettingValue(std::string_view Value)
{
    std::string out;
    // The limit counts bytes of the value, not of the escaped output, which can be four times as
    // long.
    const std::size_t n = Value.size() < kShownSettingBytes ? Value.size() : kShownSettingBytes;
    for (std::size_t i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(Value[i]);
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else if (c < 0x20 || c >= 0x7F || c == '\\')
            appendHex(out, c);
        else
            out += static_cast<char>(c);
    }
    if (n < Value.size())
        out += "…";
    return out;
}
