#pragma once
// Which host names the program will connect to: every way of naming a host
// (the listing host setting, a redirect) goes through this one check, so that
// no text can ride on a host name into a request line or a header.

#include <string_view>

// A DNS name (letters, digits and hyphens in dot-separated labels of 1 to 63
// bytes, no label starting or ending with a hyphen, 253 bytes at most) or a
// dotted IPv4 address (four decimal parts of 0 to 255). Anything else,
// whitespace and control bytes among it, is refused.
bool IsValidHostName(std::string_view Host);

// A TCP port: 1 to 65535.
constexpr bool IsValidPort(long Port)
{
    return Port >= 1 && Port <= 65535;
}
