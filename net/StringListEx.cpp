#include "net/StringListEx.h"

AnsiString TStringListEx::EncodeText(std::string_view Text)
{
    // One pass doing the three replacements in their order: "&" first, so that
    // the escapes added for "," and CR LF are not escaped again.
    AnsiString r;
    r.reserve(Text.size());
    for (std::size_t i = 0; i < Text.size(); ++i) {
        const char c = Text[i];
        if (c == '&')
            r += "&a";
        else if (c == ',')
            r += "&c";
        else if (c == '\r' && i + 1 < Text.size() && Text[i + 1] == '\n') {
            r += "&d";
            ++i;
        } else
            r += c;
    }
    return r;
}

void TStringListEx::AddText(std::string_view Text, int Width)
{
    AnsiString item = EncodeText(Text);
    if (Width > 0)
        item.resize(static_cast<std::size_t>(Width), ' ');
    Add(item);
}

void TStringListEx::SetValue(std::string_view Name, std::string_view Value)
{
    SetValues(Name, Value);
}
