#pragma once
// Turns a statement of the Jet dialect into SQLite text with every literal
// replaced by a "?" parameter: "text" and 'text' (quotes inside doubled),
// numbers, and #yyyy/mm/dd hh:mm:ss# date-times. [name] becomes "name".

#include "platform/core/AnsiStrings.h"

#include <cstdint>
#include <string_view>
#include <vector>

struct TJetParam {
    enum Kind { Text, Integer, Real, DateTime };
    Kind kind = Text;
    AnsiString text;  // Text: code page 932 bytes; DateTime: "yyyy-mm-dd hh:mm:ss"
    std::int64_t integer = 0;
    double real = 0;
};

struct TJetStatement {
    std::string Sql;  // UTF-8, literals replaced by "?"
    std::vector<TJetParam> Params;
};

// Raises EDatabaseError for an unterminated literal or a malformed date-time.
TJetStatement RewriteJetSql(std::string_view Sql);
