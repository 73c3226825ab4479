#pragma once
// Conversions between code page 932 byte strings (inside the program) and
// UTF-8 (screen, database, files), on glibc iconv.

#include "platform/core/AnsiStrings.h"

#include <optional>

// UTF-8 for valid CP932 text; nullopt when the bytes are not valid CP932.
std::optional<std::string> Cp932ToUtf8(std::string_view Text);
// CP932 for UTF-8 text that CP932 can hold; nullopt otherwise.
std::optional<AnsiString> Utf8ToCp932(std::string_view Text);
// Like the above, but never fails: invalid bytes become U+FFFD / "?" so that
// something readable can always be shown.
std::string Cp932ToUtf8Lossy(std::string_view Text);
AnsiString Utf8ToCp932Lossy(std::string_view Text);
bool IsValidCp932(std::string_view Text);
