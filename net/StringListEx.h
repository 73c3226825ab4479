#pragma once
// TStringListEx: the string list with helpers for storing header values as items.

#include "platform/core/StringList.h"

#include <string_view>

class TStringListEx : public TStringList {
public:
    // "&" -> "&a", then "," -> "&c", then CR LF -> "&d": the result holds no
    // comma and no line break and decodes without loss.
    static AnsiString EncodeText(std::string_view Text);
    // Appends EncodeText(Text), first padded with spaces and cut to exactly
    // Width bytes when Width is greater than 0.
    void AddText(std::string_view Text, int Width);
    // Sets the line Name=Value (replaced, appended, or removed for an empty Value).
    void SetValue(std::string_view Name, std::string_view Value);
};
