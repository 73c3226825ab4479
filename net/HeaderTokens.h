#pragma once
// THeaderTokens: reads a header value such as an authentication challenge
// (realm="a b", nonce=x, qop=auth) as items of a name and a value. An item
// ends at a comma or a blank outside double quotes, and at a closing quote;
// "=" outside quotes moves from the name to the value and is itself dropped.
// The quotes are dropped too; what they enclose is kept as it stands.

#include "platform/core/AnsiStrings.h"

#include <cstddef>
#include <string_view>

class THeaderTokens {
public:
    // Text must outlive the reader.
    explicit THeaderTokens(std::string_view Text) : text_(Text) {}

    // Reads the next item into Name and Value; false when the text has been
    // read to its end. Every end of an item gives one, so an item may have an
    // empty name, an empty value or both.
    bool Next();
    const AnsiString& Name() const { return name_; }
    const AnsiString& Value() const { return value_; }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
    bool done_ = false;
    AnsiString name_;
    AnsiString value_;
};
