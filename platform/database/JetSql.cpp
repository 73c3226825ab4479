/*
 * Scans a statement once from left to right, copying names and operators and moving each literal
 * out into a parameter list with a "?" left in its place. Parameters are appended in the order
 * their marks are written, so the nth "?" belongs to the nth entry. RewriteJetSql drives the scan
 * through one shared position, and the helpers decode quoted texts and date-times. Malformed input
 * ends the scan with EDatabaseError, so no partial result is returned.
 */
#include "platform/database/JetSql.h"

#include "platform/core/CodePage.h"
#include "platform/core/Exceptions.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

// Bytes from 0x80 up count as part of a name, so names in code page 932 are not broken at them.
// The parameter is unsigned because a signed char would be negative there and fail that test.
bool isIdentChar(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c >= 0x80;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

[[noreturn]] void syntaxError(const std::string& what)
{
    throw EDatabaseError("Malformed SQL statement: " + what);
}

// Reads the quoted literal that starts at S[I] (the quote itself); quotes
// inside are doubled. Leaves I after the closing quote.
AnsiString readQuoted(std::string_view S, std::size_t& I)
{
    const char quote = S[I];
    AnsiString value;
    ++I;
    while (true) {
        if (I >= S.size())
            syntaxError("a text literal is not closed");
        const char c = S[I++];
        if (c != quote) {
            value += c;
            continue;
        }
        // A quote directly followed by the same quote stands for one character; otherwise it
        // closes the literal. So "a""b" gives a"b, and "" gives an empty text. The other kind of
        // quote is an ordinary character here.
        if (I < S.size() && S[I] == quote) {
            value += quote;
            ++I;
            continue;
        }
        return value;
    }
}

// Parses "y/m/d[ h:n[:s]]" (also with "-") into "yyyy-mm-dd hh:mm:ss".
AnsiString parseDate(std::string_view Text)
{
    // The time fields keep their zeros when the literal has only a date: 2024/3/5 becomes
    // 2024-03-05 00:00:00.
    int y = 0, m = 0, d = 0, h = 0, n = 0, s = 0;
    char sep1 = 0, sep2 = 0;
    int consumed = 0;
    const std::string t(Trim(Text));
    int fields = std::sscanf(t.c_str(), "%4d%c%2d%c%2d%n", &y, &sep1, &m, &sep2, &d, &consumed);
    if (fields != 5 || sep1 != sep2 || (sep1 != '/' && sep1 != '-'))
        syntaxError("bad date-time literal #" + std::string(Text) + "#");
    std::string rest = Trim(std::string_view(t).substr(static_cast<std::size_t>(consumed)));
    if (!rest.empty()) {
        int used = 0;
        // The first %n records the end of the minutes, the second overwrites it only if seconds
        // were read. Comparing it with the length rejects leftovers: "10:20" uses 5 of 5 bytes,
        // but "10:20:xx" uses 5 of 8.
        const int tf = std::sscanf(rest.c_str(), "%2d:%2d%n:%2d%n", &h, &n, &used, &s, &used);
        if (tf < 2 || static_cast<std::size_t>(used) != rest.size())
            syntaxError("bad date-time literal #" + std::string(Text) + "#");
    }
    // The checks for negative values are needed because %2d also accepts a sign, as in "-1:20".
    if (y < 1 || m < 1 || m > 12 || d < 1 || d > 31 || h > 23 || n > 59 || s > 59 || h < 0 || n < 0 || s < 0)
        syntaxError("bad date-time literal #" + std::string(Text) + "#");
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", y, m, d, h, n, s);
    return buf;
}

bool isAscii(std::string_view S)
{
    for (unsigned char c : S)
        if (c >= 0x80)
            return false;
    return true;
}

}  // namespace

// For example, SELECT * FROM [My T] WHERE a="x" AND n=5 becomes SELECT * FROM "My T" WHERE a=? AND
// n=?, with the text x and the integer 5 as parameters. Only the statement text is converted to
// UTF-8 at the end; text parameters keep their original bytes.
TJetStatement RewriteJetSql(std::string_view S)
{
    TJetStatement out;
    std::string sql;
    sql.reserve(S.size());
    std::size_t i = 0;
    while (i < S.size()) {
        const char c = S[i];
        // Taken from the output, not the input: after a replaced literal it is "?", which is no
        // name character. It keeps the dot in T.1 from being read as the start of a number.
        const unsigned char prev = sql.empty() ? ' ' : static_cast<unsigned char>(sql.back());
        if (c == '"' || c == '\'') {
            TJetParam p;
            p.kind = TJetParam::Text;
            p.text = readQuoted(S, i);
            out.Params.push_back(std::move(p));
            sql += '?';
        } else if (c == '#') {
            const std::size_t close = S.find('#', i + 1);
            if (close == std::string_view::npos)
                syntaxError("a date-time literal is not closed");
            TJetParam p;
            p.kind = TJetParam::DateTime;
            p.text = parseDate(S.substr(i + 1, close - i - 1));
            out.Params.push_back(std::move(p));
            sql += '?';
            i = close + 1;
        } else if (c == '[') {
            const std::size_t close = S.find(']', i + 1);
            if (close == std::string_view::npos)
                syntaxError("a bracketed name is not closed");
            sql += '"';
            for (char k : S.substr(i + 1, close - i - 1)) {
                // A double quote inside the name would end the quoted form early, so [a"b] is
                // written as "a""b".
                if (k == '"')
                    sql += '"';
                sql += k;
            }
            sql += '"';
            i = close + 1;
        } else if ((isDigit(c) || (c == '.' && i + 1 < S.size() && isDigit(S[i + 1]))) && !isIdentChar(prev)) {
            // A sign is not part of the literal: -5 is written as -? with 5 bound.
            std::size_t j = i;
            bool real = false;
            while (j < S.size() && isDigit(S[j]))
                ++j;
            if (j < S.size() && S[j] == '.') {
                real = true;
                ++j;
                while (j < S.size() && isDigit(S[j]))
                    ++j;
            }
            if (j < S.size() && (S[j] == 'e' || S[j] == 'E')) {
                std::size_t k = j + 1;
                if (k < S.size() && (S[k] == '+' || S[k] == '-'))
                    ++k;
                // The exponent is taken only if a digit follows, so 2E-3 is a real, while in 7e
                // the scan stops before the e and the check below rejects it.
                if (k < S.size() && isDigit(S[k])) {
                    real = true;
                    j = k;
                    while (j < S.size() && isDigit(S[j]))
                        ++j;
                }
            }
            if (j < S.size() && isIdentChar(static_cast<unsigned char>(S[j])))
                syntaxError("bad number near \"" + std::string(S.substr(i, j - i + 1)) + "\"");
            const std::string text(S.substr(i, j - i));
            TJetParam p;
            if (!real) {
                // strtoll leaves errno alone on success, so an old ERANGE must be cleared first. A
                // whole number beyond 64 bits, such as 9223372036854775808, is then bound as a
                // real instead of being clamped.
                errno = 0;
                char* end = nullptr;
                const long long v = std::strtoll(text.c_str(), &end, 10);
                if (errno == ERANGE)
                    real = true;
                else {
                    p.kind = TJetParam::Integer;
                    p.integer = v;
                }
            }
            if (real) {
                p.kind = TJetParam::Real;
                p.real = std::strtod(text.c_str(), nullptr);
            }
            out.Params.push_back(std::move(p));
            sql += '?';
            i = j;
        } else if (isIdentChar(static_cast<unsigned char>(c))) {
            // Takes the whole run at once, so the digit in a name like T1 never reaches the number
            // branch.
            while (i < S.size() && isIdentChar(static_cast<unsigned char>(S[i])))
                sql += S[i++];
        } else if (c == '?' || c == ':' || c == '@' || c == '$') {
            // Parameters are ours alone: one written by hand would shift the bound values.
            syntaxError(std::string("unexpected \"") + c + "\"");
        } else {
            sql += c;
            ++i;
        }
    }
    // Names outside the literals are code page 932 like everything else.
    out.Sql = isAscii(sql) ? std::move(sql) : Cp932ToUtf8Lossy(sql);
    return out;
}
