/*
 * Splits a header value into items, one per Next call, resuming where the last call stopped. In
 * a="x", b the closing quote, the comma and the blank each end an item, so two empty items come
 * between a and b.
 */
#include "net/HeaderTokens.h"

bool THeaderTokens::Next()
{
    if (done_)
        return false;
    name_.clear();
    value_.clear();
    bool inQuote = false;
    bool inValue = false;
    while (pos_ < text_.size()) {
        const char c = text_[pos_++];
        if (c == '"') {
            if (inQuote)
                return true;
            inQuote = true;
        } else if ((c == ',' || c == ' ') && !inQuote)
            return true;
        else if (c == '=' && !inQuote)
            inValue = true;
        else
            (inValue ? value_ : name_) += c;
    }
    // The text's end ends the last item, also inside quotes.
    done_ = true;
    return true;
}
