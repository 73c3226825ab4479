#pragma once
// An outside value (an argument, a setting, a host) as a message quotes it:
// escaped so that it can neither break the message's line nor hide what
// follows it.

#include <string>
#include <string_view>

// Control bytes (below 0x20, and 0x7F) as \xNN; every other byte as it is.
std::string ShownControlBytes(std::string_view Value);

// A setting's value: printable ASCII as it is, \r \n \t by name, every other
// byte (and the backslash) as \xNN; past 80 bytes cut and ended with "…".
std::string ShownSettingValue(std::string_view Value);
