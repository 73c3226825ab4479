/*
 * Checks the core library's lists, strings, code page conversion, dates and component ownership
 * through their public calls. Each test builds its own objects and shares no state with the
 * others. Where the order or number of destructions matters, small descendants record it: Probe
 * writes to a log that the test compares as a whole, and Counted counts the items it frees.
 */
#include "platform/core/AnsiStrings.h"
#include "platform/core/CodePage.h"
#include "platform/core/Component.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"
#include "platform/core/List.h"
#include "platform/core/StringList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(StringList, NameValueRules)
{
    TStringList l;
    l.Add("Host=a");
    l.Add("host=b");  // a second line with the same name in other case
    l.Add("NoEquals");
    l.Add("Key=x=y");

    EXPECT_EQ(l.Values("HOST"), "a");  // first line, case ignored
    EXPECT_EQ(l.Values("key"), "x=y");  // name ends at the first "="
    EXPECT_EQ(l.Values("NoEquals"), "");  // a line without "=" has no value
    EXPECT_EQ(l.Names(2), "");  // ... and no name
    EXPECT_EQ(l.Names(3), "Key");
    EXPECT_EQ(l.Values("missing"), "");

    l.SetValues("HOST", "c");  // replaces the first matching line, keeps its place
    EXPECT_EQ(l.Strings(0), "HOST=c");
    EXPECT_EQ(l.Strings(1), "host=b");

    l.SetValues("New", "1");  // appends
    EXPECT_EQ(l.Strings(l.Count() - 1), "New=1");

    l.SetValues("host", "");  // empty value removes the first matching line
    // With "HOST=c" gone, the second line of that name moves up to index 0 and becomes the one a
    // lookup finds.
    EXPECT_EQ(l.Strings(0), "host=b");
    l.SetValues("absent", "");  // removing nothing is fine
    // Four lines at the start, one appended and one removed.
    EXPECT_EQ(l.Count(), 4);

    EXPECT_EQ(l.IndexOf("noequals"), 1);  // whole-line search ignores case
    EXPECT_EQ(l.IndexOf("NoEqual"), -1);
}

TEST(StringList, TextForm)
{
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    // Covers the three line breaks, alone and mixed. Empty text gives no lines, while a lone CR LF
    // gives one empty line, because a break ends a line rather than separating two.
    const Case cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\rb\nc", {"a", "b", "c"}},
        {"a\n\nb", {"a", "", "b"}},
        {"\r\n", {""}},
    };
    for (const Case& c : cases) {
        TStringList l;
        l.SetText(c.text);
        std::vector<std::string> got;
        for (int i = 0; i < l.Count(); ++i)
            got.push_back(l.Strings(i));
        EXPECT_EQ(got, c.lines) << "text: " << c.text;
    }
    TStringList l;
    l.Add("x");
    l.Add("");
    // The empty last line survives as its own CR LF, so SetText would read two lines back from
    // this text.
    EXPECT_EQ(l.Text(), "x\r\n\r\n");
}

TEST(StringList, ErrorsAndAssign)
{
    TStringList l;
    EXPECT_THROW(l.Strings(0), EListError);
    EXPECT_THROW(l.Delete(-1), EListError);
    l.Add("a");
    TStringList copy;
    copy.Assign(&l);
    EXPECT_EQ(copy.Text(), "a\r\n");

    TComponent stranger;
    try {
        // TStringList does not recognise the source and falls back to TPersistent, so the message
        // names the source first and the destination second.
        copy.Assign(&stranger);
        FAIL() << "assign from an unknown class must fail";
    } catch (const EAssignError& e) {
        EXPECT_STREQ(e.what(), "Cannot assign a TComponent to a TStringList");
    }
}

TEST(AnsiStrings, PositionsAreOneBased)
{
    EXPECT_EQ(Pos("b", "abcb"), 2);
    // The search starts at position 3 but the result still counts from the start of the string.
    EXPECT_EQ(Pos("b", "abcb", 3), 4);
    EXPECT_EQ(Pos("", "abc"), 0);
    EXPECT_EQ(Pos("x", ""), 0);
    EXPECT_EQ(Copy("abcdef", 2, 3), "bcd");
    // A start below 1 counts as 1 and does not shorten the requested length.
    EXPECT_EQ(Copy("abc", 0, 2), "ab");
    EXPECT_EQ(Copy("abc", 3, 100), "c");
    EXPECT_EQ(Copy("abc", 4, 1), "");
    EXPECT_EQ(StrToIntDef(" -12 ", 0), -12);
    EXPECT_EQ(StrToIntDef("12a", 7), 7);
    EXPECT_EQ(StrToIntDef("99999999999", 7), 7);
    EXPECT_THROW(StrToInt("x"), EConvertError);
    EXPECT_TRUE(SameText("Content-Length", "CONTENT-length"));
    // The strings differ only in a byte outside ASCII, where no case folding may make them equal.
    EXPECT_FALSE(SameText("\x82\xa0", "\x82\xa1"));
}

TEST(AnsiStrings, NumbersTakeOneSignAtMost)
{
    struct Case {
        const char* text;
        int value;  // 7 is the default: the text does not convert
    };
    // No text here may really convert to 7, since the loop takes that value to mean failure. The
    // lowest int is written as a subtraction because 2147483648 does not fit an int literal.
    const Case cases[] = {
        {"3", 3},       {"+3", 3},     {"-3", -3},   {" +3 ", 3},  {"+-3", 7},   {"-+3", 7},
        {"--3", 7},     {"++3", 7},    {"+", 7},     {"-", 7},     {"+ 3", 7},   {"- 3", 7},
        {"3-", 7},      {"3+", 7},     {"+0", 0},    {"-0", 0},    {"-2147483648", -2147483647 - 1},
        {"+2147483647", 2147483647},   {"+2147483648", 7},         {"", 7},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StrToIntDef(c.text, 7), c.value) << '"' << c.text << '"';
        if (c.value == 7)
            EXPECT_THROW(StrToInt(c.text), EConvertError) << '"' << c.text << '"';
        else
            EXPECT_EQ(StrToInt(c.text), c.value) << '"' << c.text << '"';
    }
}

namespace {
// Logs its own destruction and the moment it drops its watched pointer, so a test can check the
// order of both. The log must outlive every Probe that writes to it.
class Probe : public TComponent {
public:
    Probe(TComponent* owner, std::vector<std::string>* log, std::string name)
        : TComponent(owner), log_(log), tag_(std::move(name)) {}
    ~Probe() override { log_->push_back("free " + tag_); }
    TComponent* watched = nullptr;

protected:
    void Notification(TComponent* c, TOperation op) override
    {
        // The base class gets the notification first so that its own bookkeeping still happens.
        TComponent::Notification(c, op);
        // Compares addresses only. By this time the Probe part of c is already destroyed, so c
        // must not be used as a Probe.
        if (op == TOperation::opRemove && c == watched) {
            log_->push_back(tag_ + " forgets");
            watched = nullptr;
        }
    }

private:
    std::vector<std::string>* log_;
    std::string tag_;
};
}  // namespace

TEST(Component, OwnerFreesAndFreeNotification)
{
    std::vector<std::string> log;
    auto* owner = new Probe(nullptr, &log, "owner");
    auto* a = new Probe(owner, &log, "a");
    new Probe(owner, &log, "b");
    EXPECT_EQ(owner->ComponentCount(), 2);

    // Declared after the log and so destroyed before it, which keeps the log alive for the entry
    // its destructor adds.
    Probe watcher(nullptr, &log, "watcher");
    watcher.watched = a;
    a->FreeNotification(&watcher);

    delete a;  // leaves the owner's list and tells the watcher
    EXPECT_EQ(owner->ComponentCount(), 1);
    EXPECT_EQ(watcher.watched, nullptr);
    delete owner;  // frees b (a descendant's own destructor body runs before the base part)
    // "free a" precedes "watcher forgets" because the notice comes from the base destructor, which
    // runs after Probe's own body. The watcher is still alive here, so its own entry is absent.
    EXPECT_EQ(log, (std::vector<std::string>{"free a", "watcher forgets", "free owner", "free b"}));
}

TEST(Component, WatcherDestroyedFirstIsNeverCalled)
{
    std::vector<std::string> log;
    auto* target = new Probe(nullptr, &log, "target");
    auto* watcher = new Probe(nullptr, &log, "watcher");
    target->FreeNotification(watcher);
    delete watcher;
    delete target;  // must not touch the freed watcher (ASan would tell)
    EXPECT_EQ(log, (std::vector<std::string>{"free watcher", "free target"}));
}

namespace {
// Owns heap-allocated ints and frees them on lnDeleted. Extracted items are left to the caller.
class Counted : public TList {
public:
    int freed = 0;
    // Clear has to run here: once the base destructor starts, virtual calls no longer reach this
    // Notify and the ints would leak.
    ~Counted() override { Clear(); }

protected:
    void Notify(void* p, TListNotification a) override
    {
        if (a == TListNotification::lnDeleted) {
            delete static_cast<int*>(p);
            ++freed;
        }
    }
};
}  // namespace

TEST(List, OwningDescendantFreesThroughNotify)
{
    Counted l;
    l.Add(new int(1));
    l.Add(new int(2));
    auto* three = new int(3);
    l.Add(three);
    l.Delete(0);
    EXPECT_EQ(l.freed, 1);
    // Extract hands the int back without counting it as freed, so the test deletes it itself.
    EXPECT_EQ(l.Extract(three), three);
    delete three;
    EXPECT_EQ(l.Count(), 1);
    EXPECT_THROW(l.Get(1), EListError);
    l.Clear();
    // Counts 1, freed by Delete, and 2, freed by Clear; the extracted 3 is not among them.
    EXPECT_EQ(l.freed, 2);
}

TEST(CodePage, RoundTripAndInvalidBytes)
{
    const std::string sjis = "\x92\x6e\x8f\xe3\x94\x67";  // 地上波
    const auto utf8 = Cp932ToUtf8(sjis);
    ASSERT_TRUE(utf8);
    EXPECT_EQ(*utf8, "地上波");
    EXPECT_EQ(Utf8ToCp932(*utf8), sjis);
    EXPECT_EQ(Utf8ToCp932("\xEF\xBD\xB1"), "\xB1");  // half-width katakana ｱ is one byte
    EXPECT_FALSE(IsValidCp932("\x82"));  // a lead byte at the end
    EXPECT_FALSE(IsValidCp932("\xA0\xFD"));
    // The stray lead byte becomes U+FFFD, which is three bytes in UTF-8.
    EXPECT_EQ(Cp932ToUtf8Lossy("a\x82"), "a\xEF\xBF\xBD");
    // The literal is split before "b" because b is a hex digit and would otherwise be read as part
    // of the \xBA escape.
    EXPECT_EQ(Utf8ToCp932Lossy("a\xF0\x9F\x93\xBA" "b"), "a?b");  // one "?" for one character
    EXPECT_EQ(Utf8ToCp932Lossy("a\xFF" "b"), "a?b");
}

TEST(DateTime, EncodeDecodeFormat)
{
    const TDateTime t = EncodeDateTime(2026, 12, 14, 13, 36, 3);
    EXPECT_DOUBLE_EQ(EncodeDateTime(1899, 12, 30, 0, 0, 0), 0.0);
    // The same "mm" gives the month 12 after the year and the minute 36 after "hh:".
    EXPECT_EQ(FormatDateTime("yyyy/mm/dd hh:mm:ss", t), "2026/12/14 13:36:03");
    EXPECT_EQ(FormatDateTime("yyyymmdd", t), "20261214");
    EXPECT_EQ(FormatDateTime("hhnn", t), "1336");
    int y, mo, d, h, mi, s;
    // 1900 was not a leap year, so 1 March is day 61 from the zero date. The last second of the
    // day, 86399/86400 as a fraction, would show a decoder that truncates instead of rounding or
    // that spills into the next day.
    DecodeDateTime(EncodeDateTime(1900, 3, 1, 23, 59, 59), y, mo, d, h, mi, s);
    EXPECT_EQ((std::vector<int>{y, mo, d, h, mi, s}), (std::vector<int>{1900, 3, 1, 23, 59, 59}));
}
