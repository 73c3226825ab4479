#pragma once
// MD5 (RFC 1321), for HTTP Digest authentication.

#include "platform/core/AnsiStrings.h"

#include <cstddef>

// The digest of the first Length bytes of Data as 32 lower-case hex digits.
AnsiString MD5Hex(const void* Data, std::size_t Length);
inline AnsiString MD5Hex(std::string_view Text) { return MD5Hex(Text.data(), Text.size()); }
