#include "net/HeaderTokens.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Items = std::vector<std::pair<std::string, std::string>>;

Items read(std::string_view Text)
{
    Items out;
    THeaderTokens tokens(Text);
    while (tokens.Next())
        out.emplace_back(tokens.Name(), tokens.Value());
    return out;
}

// Every end of an item gives one, empty ones too: the challenge keeps only
// the items with a name and a value, a list value also the lone names.
TEST(HeaderTokens, ItemsAsTheyEnd)
{
    const struct {
        std::string text;
        Items items;
    } cases[] = {
        {"", {{"", ""}}},
        {"a", {{"a", ""}}},
        {"a=1, b", {{"a", "1"}, {"", ""}, {"b", ""}}},
        {"realm=\"x, y=z\",n=2", {{"realm", "x, y=z"}, {"", ""}, {"n", "2"}}},
        {"\"a=b\"=c", {{"a=b", ""}, {"", "c"}}},
        {"a=b=c", {{"a", "bc"}}},
        {"q=\"open", {{"q", "open"}}},
        {"x,", {{"x", ""}, {"", ""}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(read(c.text), c.items) << c.text;
}

}  // namespace
