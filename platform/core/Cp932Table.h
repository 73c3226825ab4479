#pragma once
// Code page 932 and UTF-8 character by character through tables read once
// from the system converter: a converter call per text costs more than the
// text itself when lists of many thousand short names are converted.

#include "platform/core/AnsiStrings.h"

#include <optional>
#include <string_view>

// UTF-8 for Text when every character of it is in the table; nullopt when
// one is not (invalid or cut off bytes too), and for the first thousand or so
// texts of a process, before the table pays for its reading: the caller then
// converts the general way, which gives the very same result.
std::optional<std::string> Cp932TableToUtf8(std::string_view Text);
// The same, and in Exact whether the converter gives the very bytes of Text
// back for that UTF-8 (some characters have two forms in code page 932);
// nullopt also when the table cannot tell.
std::optional<std::string> Cp932TableToUtf8Exact(std::string_view Text, bool& Exact);
// The same into Out (replacing what it held, its room kept), for texts
// converted one after another; false where the above gives nullopt, and Out
// then holds no meaningful text.
bool Cp932TableToUtf8Exact(std::string_view Text, std::string& Out, bool& Exact);
// Code page 932 for UTF-8 Text under the same rule.
std::optional<AnsiString> Cp932TableFromUtf8(std::string_view Text);
// The same into Out, as Cp932TableToUtf8Exact above.
bool Cp932TableFromUtf8(std::string_view Text, AnsiString& Out);
