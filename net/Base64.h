#pragma once
// Base64 (RFC 4648), for HTTP Basic authentication.

#include "platform/core/AnsiStrings.h"

// Standard alphabet, "=" padding, no line breaks; empty for empty Text.
AnsiString Base64Encode(std::string_view Text);
