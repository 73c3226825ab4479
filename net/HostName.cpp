#include "net/HostName.h"

#include <cstddef>

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isLetterOrDigit(char c)
{
    return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Four decimal parts of 0 to 255, without leading zeros that some parsers read as octal.
bool isDottedIpv4(std::string_view Host)
{
    int parts = 0;
    std::size_t i = 0;
    while (true) {
        const std::size_t start = i;
        unsigned value = 0;
        while (i < Host.size() && isDigit(Host[i]) && i - start < 3)
            value = value * 10 + static_cast<unsigned>(Host[i++] - '0');
        const std::size_t length = i - start;
        if (length == 0 || value > 255 || (length > 1 && Host[start] == '0'))
            return false;
        ++parts;
        if (i == Host.size())
            return parts == 4;
        if (Host[i] != '.' || parts == 4)
            return false;
        ++i;
    }
}

}  // namespace

bool IsValidHostName(std::string_view Host)
{
    if (Host.empty() || Host.size() > 253)
        return false;
    bool allDigitsAndDots = true;
    std::size_t labelStart = 0;
    for (std::size_t i = 0; i <= Host.size(); ++i) {
        if (i == Host.size() || Host[i] == '.') {
            const std::size_t length = i - labelStart;
            if (length == 0 || length > 63 || Host[labelStart] == '-' || Host[i - 1] == '-')
                return false;
            labelStart = i + 1;
            continue;
        }
        const char c = Host[i];
        if (!isLetterOrDigit(c) && c != '-')
            return false;
        if (!isDigit(c))
            allDigitsAndDots = false;
    }
    // A name of digits alone would be read as an address: it must be a whole one.
    return !allDigitsAndDots || isDottedIpv4(Host);
}
