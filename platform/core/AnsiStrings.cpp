/*
 * Maps one-based positions to the zero-based offsets of std::string, and converts, compares and
 * trims byte strings. Apart from DeleteStr, which edits its argument, the public functions read
 * views and return new values. Both integer parsers go through parseInt and differ only in how
 * they report failure; SameText rests on CompareText.
 */
#include "platform/core/AnsiStrings.h"

#include "platform/core/Exceptions.h"

#include <algorithm>
#include <charconv>
#include <climits>

int Pos(std::string_view Sub, std::string_view S, int Offset)
{
    if (Sub.empty() || Offset < 1 || static_cast<std::size_t>(Offset) > S.size())
        return 0;
    // Pos("b", "abcb", 3) searches from offset 2, finds offset 3 and returns 4.
    const auto at = S.find(Sub, static_cast<std::size_t>(Offset - 1));
    return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

AnsiString Copy(std::string_view S, int Index, int Count)
{
    if (Index < 1)
        Index = 1;
    if (Count <= 0 || static_cast<std::size_t>(Index) > S.size())
        return {};
    // Index is at most S.size() here, so substr cannot throw for it; substr cuts Count at the end
    // itself, so Copy("abcd", 3, 9) gives "cd".
    return AnsiString(S.substr(static_cast<std::size_t>(Index - 1), static_cast<std::size_t>(Count)));
}

void DeleteStr(AnsiString& S, int Index, int Count)
{
    if (Index < 1 || Count <= 0 || static_cast<std::size_t>(Index) > S.size())
        return;
    S.erase(static_cast<std::size_t>(Index - 1), static_cast<std::size_t>(Count));
}

AnsiString IntToStr(std::int64_t Value)
{
    return std::to_string(Value);
}

// Leaves out alone on failure. Blanks are compared as unsigned char because bytes from 0x80 up are
// negative in a signed char and would be stripped as blanks.
static bool parseInt(std::string_view S, int& out)
{
    while (!S.empty() && static_cast<unsigned char>(S.front()) <= ' ')
        S.remove_prefix(1);
    while (!S.empty() && static_cast<unsigned char>(S.back()) <= ' ')
        S.remove_suffix(1);
    // One sign at most: "+-3" is no number (the digits reader below takes a
    // single "-" only).
    if (!S.empty() && S.front() == '+') {
        S.remove_prefix(1);
        if (!S.empty() && (S.front() == '-' || S.front() == '+'))
            return false;
    }
    if (S.empty())
        return false;
    // Wider than int, so that 2147483648 is read and then refused by the range check. Text left
    // over, as in "12a", shows as an end short of the last byte.
    long long value = 0;
    const auto [end, ec] = std::from_chars(S.data(), S.data() + S.size(), value);
    if (ec != std::errc() || end != S.data() + S.size() || value < INT_MIN || value > INT_MAX)
        return false;
    out = static_cast<int>(value);
    return true;
}

int StrToInt(std::string_view S)
{
    int value = 0;
    if (!parseInt(S, value))
        throw EConvertError("'" + std::string(S) + "' is not a valid integer value");
    return value;
}

int StrToIntDef(std::string_view S, int Default)
{
    int value = 0;
    return parseInt(S, value) ? value : Default;
}

AnsiString UpperCase(std::string_view S)
{
    AnsiString r(S);
    for (char& c : r)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return r;
}

AnsiString LowerCase(std::string_view S)
{
    AnsiString r(S);
    for (char& c : r)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return r;
}

static unsigned char lowerByte(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : static_cast<unsigned char>(c);
}

// Bytes compare as unsigned, so those from 0x80 up sort after ASCII. When one text begins with the
// other, the lengths decide: "ab" against "abc" gives -1.
int CompareText(std::string_view A, std::string_view B)
{
    const std::size_t n = std::min(A.size(), B.size());
    for (std::size_t i = 0; i < n; ++i) {
        const int d = lowerByte(A[i]) - lowerByte(B[i]);
        if (d != 0)
            return d;
    }
    return static_cast<int>(A.size()) - static_cast<int>(B.size());
}

bool SameText(std::string_view A, std::string_view B)
{
    return A.size() == B.size() && CompareText(A, B) == 0;
}

AnsiString Trim(std::string_view S)
{
    while (!S.empty() && static_cast<unsigned char>(S.front()) <= ' ')
        S.remove_prefix(1);
    while (!S.empty() && static_cast<unsigned char>(S.back()) <= ' ')
        S.remove_suffix(1);
    return AnsiString(S);
}

AnsiString StringReplaceAll(std::string_view S, std::string_view From, std::string_view To)
{
    // An empty From would match at every step without moving forward, and the loop would never
    // end.
    if (From.empty())
        return AnsiString(S);
    AnsiString r;
    r.reserve(S.size());
    std::size_t at = 0;
    for (;;) {
        const auto hit = S.find(From, at);
        if (hit == std::string_view::npos)
            break;
        r.append(S.substr(at, hit - at));
        r.append(To);
        // The search goes on behind the match and never looks at inserted text: replacing "aa" by
        // "b" in "aaa" gives "ba".
        at = hit + From.size();
    }
    r.append(S.substr(at));
    return r;
}
