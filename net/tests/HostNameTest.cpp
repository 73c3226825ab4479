// The one host name check behind every way of naming a host.

#include "net/HostName.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Builds Count labels of Length equal letters joined by dots, the letter moving on by one per
// label: labels(3, 2) gives "aa.bb.cc". The modulo starts again at 'a' after 26 labels.
std::string labels(int Count, int Length)
{
    std::string name;
    for (int i = 0; i < Count; ++i)
        name += (i ? "." : "") + std::string(static_cast<std::size_t>(Length), static_cast<char>('a' + i % 26));
    return name;
}

TEST(HostName, Table)
{
    struct Case {
        std::string host;
        bool valid;
    };
    // Three labels of 63 and two dots make 191 bytes; a dot and 61 more make 253. With one more
    // 'z' the last label has 62 bytes, still within the 63 a label may have, so only the total of
    // 254 can refuse it.
    const std::string longest = labels(3, 63) + "." + std::string(61, 'z');  // 253 bytes
    // The NUL case passes its length, because a conversion from the bare literal would stop after
    // "a".
    const Case cases[] = {
        {"localhost", true},
        {"www.ontvjapan.com", true},
        {"A-1.b-2.C3", true},
        {"xn--eckwd4c7c.example", true},
        {"1a.example", true},
        {"a", true},
        {"127.0.0.1", true},
        {"0.0.0.0", true},
        {"255.255.255.255", true},
        {longest, true},
        {labels(1, 63), true},
        {"", false},
        {longest + "z", false},
        {labels(1, 64), false},
        {"a..b", false},
        {".a", false},
        {"a.", false},
        {"-a.example", false},
        {"a-.example", false},
        {"a_b.example", false},
        {"a b", false},
        {"a\tb", false},
        {"a\r\nb", false},
        {std::string("a\0b", 3), false},
        {"a\x7F" "b", false},
        {"\xE7\x95\xAA.example", false},
        {"a:80", false},
        {"a/b", false},
        {"user@a", false},
        {"[::1]", false},
        {"256.0.0.1", false},
        {"1.2.3", false},
        {"1.2.3.4.5", false},
        {"01.2.3.4", false},
        {"1.2.3.4.", false},
        {"1234", false},
        {"1.2.3.1000", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsValidHostName(c.host), c.valid) << '"' << c.host << '"';
}

TEST(HostName, Ports)
{
    for (const long port : {1L, 80L, 8080L, 65535L})
        EXPECT_TRUE(IsValidPort(port)) << port;
    // The neighbours just outside the range, 0 and 65536, must fail.
    for (const long port : {0L, -1L, 65536L, 1L << 40})
        EXPECT_FALSE(IsValidPort(port)) << port;
}

}  // namespace
