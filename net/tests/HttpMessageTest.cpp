/*
 * Feeds literal HTTP response texts to Parse and checks the status fields, the body and the lists
 * in Headers. There the key ORG holds whole NAME=value lines, while a header's own name leads to
 * its value split into items. Some tests parse again with the same object, because part of its
 * state is reset by a new Parse and part survives. The later tests call the splitting, comma and
 * list helpers directly and check what Assign copies.
 */
#include "net/WinSockVHttpMessage.h"

#include "platform/core/Exceptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A null list gives an empty vector, so a key that Find does not know and a key with an empty list
// compare alike. Where the difference matters, compare Find with nullptr instead.
std::vector<std::string> lines(const TStringList* list)
{
    std::vector<std::string> r;
    if (list)
        for (int i = 0; i < list->Count(); ++i)
            r.push_back(list->Strings(i));
    return r;
}

using Lines = std::vector<std::string>;

TEST(HttpMessage, StatusLineHeadersAndBody)
{
    TWinSockVHttpMessageClient m;
    m.Parse("HTTP/1.0 200 OK\r\nContent-Length: 12\r\n\r\nhello world!");
    EXPECT_EQ(m.Version, "HTTP/1.0");
    EXPECT_EQ(m.StatusCode, 200);
    EXPECT_EQ(m.Reason, "OK");
    EXPECT_EQ(m.ContentLength, 12);
    EXPECT_EQ(m.Body, "hello world!");
    EXPECT_EQ(lines(m.Headers.Find("ORG")), Lines{"CONTENT-LENGTH=12"});

    // The same object is used again: without a Content-Length header the length must fall from 12
    // back to 0.
    m.Parse("HTTP/1.0 404 Not Found\r\n\r\n");
    EXPECT_EQ(m.StatusCode, 404);
    EXPECT_EQ(m.Reason, "Not") << "only the third word";
    EXPECT_EQ(m.ContentLength, 0);
}

TEST(HttpMessage, HeaderValuesBecomeItems)
{
    // A comma splits a value unless it stands in quotes, and the quotes themselves are dropped:
    // a="1, 2", b gives a=1, 2 and b. Three commas alone give four empty items. Names before "="
    // compare without case, so A=2 replaces a=1 in its place, and a quoted "a=b" counts as a named
    // item too. A blank before the colon stays part of the header's name. A plain item is stored
    // encoded, which turns a&b into a&ab.
    struct Case {
        const char* line;
        const char* name;
        Lines items;
    } cases[] = {
        {"content-length: 7", "CONTENT-LENGTH", {"7"}},
        {"Content-Length : 7", "CONTENT-LENGTH ", {"7"}},
        {"Accept: text/html, image/gif", "ACCEPT", {"text/html", "image/gif"}},
        {"Accept: text/html", "ACCEPT", {"text/html"}},
        {"X: a=\"1, 2\", b", "X", {"a=1, 2", "b"}},
        {"X: a&b", "X", {"a&ab"}},
        {"X: a=1, A=2, c", "X", {"A=2" /* the first line of that name, rewritten */, "c"}},
        {"X: ,,,", "X", {"", "", "", ""}},
        {"X:", "X", {""}},
        {"X: \"a=b\", a=c", "X", {"a=c"}},
    };
    for (const Case& c : cases) {
        TWinSockVHttpMessageClient m;
        m.Parse("HTTP/1.0 200 OK\r\n" + std::string(c.line) + "\r\n\r\n");
        EXPECT_EQ(lines(m.Headers.Find(c.name)), c.items) << c.line;
    }
}

TEST(HttpMessage, OriginalValuesAndDerivedFields)
{
    TWinSockVHttpMessageClient m;
    // "Empty:" gets a key with one empty item but no ORG line. The line without a colon repeats
    // Referer, yet ORG still has a single REFERER line.
    m.Parse("HTTP/1.1 301 Moved\r\n"
            "content-length: 7\r\n"
            "X: a&b\r\n"
            "Empty:\r\n"
            "Content-Type: text/html; charset=EUC-JP\r\n"
            "Connection: keep-alive\r\n"
            "Referer: http://x/?a&b\r\n"
            "continued line\r\n"
            "Accept-Language: ja, en\r\n"
            "Accept-Encoding: gzip\r\n"
            "User-Agent:   agent 1\r\n"
            "\r\nbody");
    // ORG keeps the order of arrival and the unencoded text, with names in upper case and the
    // blanks before a value removed.
    EXPECT_EQ(lines(m.Headers.Find("ORG")),
              (Lines{"CONTENT-LENGTH=7", "X=a&b", "CONTENT-TYPE=text/html; charset=EUC-JP", "CONNECTION=keep-alive",
                     "REFERER=http://x/?a&b", "ACCEPT-LANGUAGE=ja, en", "ACCEPT-ENCODING=gzip", "USER-AGENT=agent 1"}));
    EXPECT_EQ(lines(m.Headers.Find("EMPTY")), Lines{""});
    // The announced length is taken as it stands: the body here has 4 characters, not 7, and is
    // still kept whole.
    EXPECT_EQ(m.ContentLength, 7);
    EXPECT_EQ(m.ContentMainType, "text");
    // Everything after the slash belongs to the subtype, parameters included.
    EXPECT_EQ(m.ContentSubType, "html; charset=EUC-JP");
    EXPECT_EQ(m.Connection, ckKeepAlive);
    EXPECT_EQ(m.Referer, "http://x/?a&ab") << "the stored, encoded item";
    EXPECT_EQ(lines(&m.AcceptLanguage.Items), (Lines{"ja", "en"}));
    EXPECT_EQ(lines(&m.AcceptEncoding.Items), Lines{"gzip"});
    EXPECT_EQ(m.UserAgent, "agent 1");
    EXPECT_EQ(m.Body, "body");

    // A later message without these headers: ORG-based members reset, the others stay.
    m.Parse("HTTP/1.0 200 OK\r\n\r\n");
    // ContentType empties while ContentMainType keeps "text", so after a second Parse the two can
    // disagree.
    EXPECT_EQ(m.ContentType, "");
    EXPECT_EQ(m.ContentMainType, "text");
    EXPECT_EQ(m.Connection, ckClose);
    EXPECT_EQ(m.Referer, "http://x/?a&ab");
    EXPECT_EQ(lines(&m.AcceptLanguage.Items), (Lines{"ja", "en"}));
}

TEST(HttpMessage, Date)
{
    // An unknown month or a day that is no number becomes 1, and a bad year becomes 0. The time is
    // written only if it has three parts: "1:2" leaves all three time fields as they were. Without
    // GMT, or with too few items, no field is touched.
    struct Case {
        const char* value;
        int y, mo, d, h, mi, s;
    } cases[] = {
        {"Mon, 14 Dec 2026 13:36:03 GMT", 2026, 12, 14, 13, 36, 3},
        {"Mon, 14 Foo 2026 1:2:3 GMT", 2026, 1, 14, 1, 2, 3},
        {"Mon, 14 Dec 2026 13:36:03 JST", 9, 9, 9, 9, 9, 9},  // no GMT: unchanged
        {"Mon, 14 GMT", 9, 9, 9, 9, 9, 9},                    // too few items
        {"Mon, x Dec y 1:2 GMT", 0, 12, 1, 9, 9, 9},          // bad numbers, time not in 3 parts
    };
    for (const Case& c : cases) {
        TWinSockVHttpMessageClient m;
        // Starting from 9 shows which fields Parse wrote and which it left alone.
        m.Date.Year = m.Date.Month = m.Date.Day = m.Date.Hour = m.Date.Minute = m.Date.Second = 9;
        m.Parse("HTTP/1.0 200 OK\r\nDate: " + std::string(c.value) + "\r\n\r\n");
        EXPECT_EQ((std::vector<int>{m.Date.Year, m.Date.Month, m.Date.Day, m.Date.Hour, m.Date.Minute, m.Date.Second}),
                  (std::vector<int>{c.y, c.mo, c.d, c.h, c.mi, c.s}))
            << c.value;
    }
}

TEST(HttpMessage, OddTexts)
{
    TWinSockVHttpMessageClient m;
    m.Parse("HTTP/1.0 200 OK\r\nContent-Length: 3\r\nabc");
    EXPECT_EQ(m.Body, "") << "no empty line: all of it is headers";
    EXPECT_EQ(m.ContentLength, 3);
    EXPECT_EQ(m.Headers.Find("ABC"), nullptr) << "a line without a colon repeats the one before";
    // Repeating the header leaves one item, not two.
    EXPECT_EQ(lines(m.Headers.Find("CONTENT-LENGTH")), Lines{"3"});

    m.Parse("");
    EXPECT_EQ(m.Body, "");
    EXPECT_EQ(m.ContentLength, 0);
    EXPECT_EQ(m.Connection, ckClose);
    EXPECT_EQ(lines(m.Headers.Find("ORG")), Lines{});

    // Neither an empty word nor x is a number, so the status is 0. The length is too big for 32
    // bits and also becomes 0, the same as a missing header.
    m.Parse("HTTP/1.0  x\r\nContent-Length: 99999999999\r\n\r\n");
    EXPECT_EQ(m.StatusCode, 0);
    EXPECT_EQ(m.ContentLength, 0);
}

TEST(HttpMessage, SplitText)
{
    // Empty parts at the start and in the middle count, but a separator at the end adds none: ":a"
    // gives two parts, "a:" one, and an empty text none.
    struct Case {
        const char* text;
        Lines parts;
    } cases[] = {{"a::b", {"a", "", "b"}}, {"a:", {"a"}}, {":a", {"", "a"}}, {"", {}}, {"abc", {"abc"}}};
    for (const Case& c : cases) {
        TStringList list;
        EXPECT_EQ(TWinSockVHttpMessageClient::SplitText(":", c.text, list), static_cast<int>(c.parts.size()));
        EXPECT_EQ(lines(&list), c.parts) << c.text;
    }
}

TEST(HttpMessage, CommaValue)
{
    // Here blanks outside quotes separate items as commas do, so "a b,c" gives three. A blank next
    // to a comma adds no empty item, but a comma at the end does. Inside quotes a doubled quote
    // stands for one.
    struct Case {
        const char* value;
        Lines items;
    } cases[] = {{"a b,c", {"a", "b", "c"}},
                 {"\"a \"\"q\"\" b\" , c", {"a \"q\" b", "c"}},
                 {"a,", {"a", ""}},
                 {"  ", {}}};
    for (const Case& c : cases) {
        TStringListEx list;
        EXPECT_TRUE(TWinSockVHttpMessageClient::ParseCommaValue(c.value, list));
        EXPECT_EQ(lines(&list), c.items) << c.value;
    }
}

TEST(HttpMessage, ListHelpers)
{
    // The ampersand is encoded too, as &a, so the codes &c for a comma and &d for CR LF cannot be
    // mistaken for original text.
    EXPECT_EQ(TStringListEx::EncodeText("a&b,c\r\nd"), "a&ab&cc&dd");
    TStringListEx list;
    // The second argument is a width: "abc" is padded with blanks to 5, "abcdef" is cut to 3, and
    // 0 leaves the length alone.
    list.AddText("abc", 5);
    list.AddText("abcdef", 3);
    list.AddText("a,b", 0);
    EXPECT_EQ(lines(&list), (Lines{"abc  ", "abc", "a&cb"}));

    TStringListKey key;
    TStringList one, two;
    one.Add("1");
    two.Add("2");
    // Both names are one key, because case is ignored. The second Put replaces the list, but Names
    // keeps the first spelling.
    key.Put("Name", one);
    key.Put("NAME", two);
    EXPECT_EQ(key.Count(), 1);
    EXPECT_EQ(lines(&key.Names), Lines{"Name"});
    EXPECT_EQ(lines(key.Find("name")), Lines{"2"});
    EXPECT_EQ(key.Find("other"), nullptr);
    key.Clear();
    EXPECT_EQ(key.Count(), 0);
}

TEST(HttpMessage, AssignCopiesOnlyFromItsOwnKind)
{
    TDateTimeCtrl a, b;
    a.Year = 2026;
    a.Second = 5;
    b.Assign(&a);
    EXPECT_EQ(b.Year, 2026);
    EXPECT_EQ(b.Second, 5);

    TWinSockVHttpMessageClient m1, m2;
    m1.Parse("HTTP/1.0 200 OK\r\n\r\nbody");
    m2.Assign(&m1);
    EXPECT_EQ(m2.Body, "body");
    // Assign copies the body but not the status: m1 has 200 here and m2 stays at 0.
    EXPECT_EQ(m2.StatusCode, 0);

    TWinSockVHttpMessageStringList l1, l2;
    l1.Items.Add("x");
    l2.Assign(&l1);
    EXPECT_EQ(lines(&l2.Items), Lines{"x"});

    EXPECT_THROW(b.Assign(&m1), EAssignError);
    EXPECT_THROW(m2.Assign(&a), EAssignError);
    EXPECT_THROW(l2.Assign(&a), EAssignError);
}

}  // namespace
