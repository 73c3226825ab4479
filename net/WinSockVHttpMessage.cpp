/*
 * Turns the raw text of an HTTP message into a header table, a body and typed fields. Parse
 * empties Headers, cuts the text at the first empty line, takes the status line off the head and
 * stores one item list per header line, then reads the known fields back out of that table. The
 * steps share Headers and must run in this order, as field extraction sees no raw text. Raw header
 * values go through LineBuilder into the "ORG" entry, which serves the fields that need a value
 * unsplit.
 */
#include "net/WinSockVHttpMessage.h"

#include "net/HeaderTokens.h"
#include "platform/core/AnsiStrings.h"

#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

namespace {

// Builds a string list by the name=value rules of TStringList (SetValues finds
// the first line whose name matches without regard to case, an empty value
// removes it) in linear time, so that a header block or a header value with a
// great many parts cannot make parsing quadratic.
class LineBuilder {
public:
    void add(std::string_view line)
    {
        // The index stays valid for the builder's life, because a removed line is only emptied and
        // never erased. A line without "=" gets no key, so setValue cannot find it.
        const std::size_t at = lines_.size();
        lines_.emplace_back(AnsiString(line));
        const auto eq = line.find('=');
        if (eq != std::string_view::npos)
            keys_[UpperCase(line.substr(0, eq))].insert(at);
    }

    void setValue(std::string_view name, std::string_view value)
    {
        // The set is ordered, so its first element is the earliest line still present with that
        // name.
        std::set<std::size_t>* holders = nullptr;
        // A name holding "=" can never equal the name of a line.
        if (name.find('=') == std::string_view::npos) {
            const auto it = keys_.find(UpperCase(name));
            if (it != keys_.end() && !it->second.empty())
                holders = &it->second;
        }
        if (value.empty()) {
            if (holders) {
                // Only the first line of that name goes; a second one, if added, becomes the first
                // for the next call.
                lines_[*holders->begin()].reset();
                holders->erase(holders->begin());
            }
            return;
        }
        AnsiString line(name);
        line += '=';
        line += value;
        // The new line takes the old one's place in the order. Its index needs no change in keys_,
        // since the name is equal but for case.
        if (holders)
            lines_[*holders->begin()] = std::move(line);
        else
            add(line);
    }

    void to(TStringList& list) const
    {
        list.Clear();
        for (const auto& line : lines_)
            if (line)
                list.Add(*line);
    }

    void clear()
    {
        lines_.clear();
        keys_.clear();
    }

private:
    std::vector<std::optional<AnsiString>> lines_;
    std::unordered_map<AnsiString, std::set<std::size_t>> keys_;
};

// Control characters count as blanks too. The parameter is unsigned because a byte from 0x80 up
// would be negative as a signed char and pass for a blank.
bool isBlank(unsigned char c)
{
    return c <= ' ';
}

}  // namespace

TWinSockVHttpMessageStringList::TWinSockVHttpMessageStringList() = default;
TWinSockVHttpMessageStringList::~TWinSockVHttpMessageStringList() = default;

void TWinSockVHttpMessageStringList::Assign(TPersistent* Source)
{
    // The cast gives null for a null Source as well as for another type, and both go on to the
    // base class.
    if (auto* other = dynamic_cast<TWinSockVHttpMessageStringList*>(Source)) {
        Items.Assign(&other->Items);
        return;
    }
    TPersistent::Assign(Source);
}

TWinSockVHttpMessageClient::TWinSockVHttpMessageClient() = default;
TWinSockVHttpMessageClient::~TWinSockVHttpMessageClient() = default;

void TWinSockVHttpMessageClient::Assign(TPersistent* Source)
{
    if (auto* other = dynamic_cast<TWinSockVHttpMessageClient*>(Source)) {
        Body = other->Body;
        return;
    }
    TPersistent::Assign(Source);
}

void TWinSockVHttpMessageClient::Parse(std::string_view Text)
{
    Headers.Clear();
    SplitMessage(Text);
    ExtractFields();
}

void TWinSockVHttpMessageClient::SplitMessage(std::string_view Text)
{
    // The first empty line decides, so a later one belongs to the body. Without one, the whole
    // text is head. The 4 below skips both line ends.
    const auto end = Text.find("\r\n\r\n");
    std::string_view head = Text;
    if (end != std::string_view::npos) {
        head = Text.substr(0, end);
        Body = AnsiString(Text.substr(end + 4));
    } else
        Body.clear();
    TStringList lines;
    lines.SetText(head);
    // Must come before ParseHeaders, which would otherwise take the status line for a header.
    ParseStatusLine(lines);
    ParseHeaders(lines);
}

// Separator is matched as a whole. With ":", "a::b:" gives "a", "" and "b", so 3; an empty Text
// gives 0, and an empty Separator leaves Text in one piece. Text must not point into List, which
// is cleared first.
int TWinSockVHttpMessageClient::SplitText(std::string_view Separator, std::string_view Text, TStringList& List)
{
    List.Clear();
    if (!Separator.empty()) {
        std::size_t at;
        while ((at = Text.find(Separator)) != std::string_view::npos) {
            List.Add(AnsiString(Text.substr(0, at)));
            Text.remove_prefix(at + Separator.size());
        }
    }
    if (!Text.empty())
        List.Add(AnsiString(Text));
    return List.Count();
}

void TWinSockVHttpMessageClient::ParseStatusLine(TStringList& Lines)
{
    if (Lines.Count() == 0)
        return;
    // A copy, since the words are split from it after the line has left the list.
    const AnsiString line = Lines.Strings(0);
    Lines.Delete(0);
    TStringList words;
    SplitText(" ", line, words);
    if (words.Count() >= 1)
        Version = words.Strings(0);
    if (words.Count() >= 2)
        StatusCode = StrToIntDef(words.Strings(1), 0);
    if (words.Count() >= 3)
        Reason = words.Strings(2);
}

void TWinSockVHttpMessageClient::ParseHeaders(const TStringList& Lines)
{
    TStringListEx items;
    LineBuilder originals;
    // Both live outside the loop so that a line without a colon finds the values of the line
    // before.
    AnsiString name;
    AnsiString value;
    for (int i = 0; i < Lines.Count(); ++i) {
        const std::string_view line = Lines.Strings(i);
        const auto colon = line.find(':');
        // A line without a colon repeats the header before it.
        if (colon != std::string_view::npos) {
            name = UpperCase(line.substr(0, colon));
            std::string_view rest = line.substr(colon + 1);
            while (!rest.empty() && isBlank(static_cast<unsigned char>(rest.front())))
                rest.remove_prefix(1);
            value = AnsiString(rest);
        }
        items.Clear();
        const bool isList = ParseListValue(value, items);
        // A comma was found but no named token came of it, so the value is read again as comma
        // text.
        if (isList && items.Count() == 0)
            ParseCommaValue(value, items);
        else if (!isList)
            items.AddText(value, 0);
        // For a repeated header the last value wins in "ORG", and an empty value takes the earlier
        // one out.
        originals.setValue(name, value);
        Headers.Put(name, items);
    }
    TStringListEx org;
    originals.to(org);
    Headers.Put("ORG", org);
}

// True says only that a comma was found; List may still be empty, which ParseHeaders checks. A
// repeated name keeps its first position with its last value, while lone names are added each
// time.
bool TWinSockVHttpMessageClient::ParseListValue(std::string_view Value, TStringListEx& List)
{
    if (Value.find(',') == std::string_view::npos)
        return false;
    LineBuilder items;
    THeaderTokens tokens(Value);
    while (tokens.Next()) {
        if (!tokens.Name().empty() && !tokens.Value().empty())
            items.setValue(tokens.Name(), tokens.Value());
        else if (!tokens.Name().empty())
            items.add(tokens.Name());
    }
    items.to(List);
    return true;
}

bool TWinSockVHttpMessageClient::ParseCommaValue(std::string_view Value, TStringListEx& List)
{
    // Comma text: items end at a comma or, outside double quotes, at a blank;
    // a doubled quote inside quotes stands for one; a NUL ends the text.
    List.Clear();
    const std::size_t n = Value.find('\0') == std::string_view::npos ? Value.size() : Value.find('\0');
    // Reads as 0 from n on, so the look-ahead at p + 1 needs no bounds check. The blank loops ask
    // for at least 1 to stop there.
    const auto at = [&](std::size_t i) { return i < n ? static_cast<unsigned char>(Value[i]) : 0u; };
    std::size_t p = 0;
    while (at(p) >= 1 && at(p) <= ' ')
        ++p;
    // "Tue, 15 Nov 1994 08:12:31 GMT" gives six items: Tue, 15, Nov, 1994, 08:12:31 and GMT. Each
    // round moves p on: an item that starts at a comma is empty, but the comma is then stepped
    // over. A quote left open runs to the end.
    while (p < n) {
        AnsiString item;
        if (at(p) == '"') {
            ++p;
            while (p < n) {
                if (at(p) == '"') {
                    if (at(p + 1) == '"') {
                        item += '"';
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                item += Value[p++];
            }
        } else {
            const std::size_t start = p;
            while (at(p) > ' ' && at(p) != ',')
                ++p;
            item = AnsiString(Value.substr(start, p - start));
        }
        List.Add(item);
        while (at(p) >= 1 && at(p) <= ' ')
            ++p;
        if (at(p) == ',') {
            // A comma in last place opens one more, empty item: "a," gives "a" and "". The loop
            // would end without adding it.
            if (p + 1 >= n)
                List.Add(AnsiString());
            do
                ++p;
            while (at(p) >= 1 && at(p) <= ' ');
        }
    }
    // Matters for quoted items, the ones that can hold blanks at their ends.
    for (int i = 0; i < List.Count(); ++i)
        List.SetStrings(i, Trim(List.Strings(i)));
    return true;
}

void TWinSockVHttpMessageClient::ExtractFields()
{
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    TStringList parts;
    // The count guards the reads up to item 4. Items are expected as weekday, day, month, year,
    // time, the order comma text gives for such a date.
    if (const TStringListEx* date = Headers.Find("DATE"); date && date->IndexOf("GMT") >= 0 && date->Count() >= 5) {
        Date.Year = StrToIntDef(date->Strings(3), 0);
        // An unknown month name counts as January.
        Date.Month = 1;
        for (int m = 0; m < 12; ++m)
            if (date->Strings(2) == months[m])
                Date.Month = m + 1;
        Date.Day = StrToIntDef(date->Strings(1), 1);
        if (SplitText(":", date->Strings(4), parts) == 3) {
            Date.Hour = StrToIntDef(parts.Strings(0), 0);
            Date.Minute = StrToIntDef(parts.Strings(1), 0);
            Date.Second = StrToIntDef(parts.Strings(2), 0);
        }
    }
    if (TStringListEx* list = Headers.Find("ACCEPT"))
        Accept.Assign(list);
    if (TStringListEx* list = Headers.Find("ACCEPT-ENCODING"))
        AcceptEncoding.Items.Assign(list);
    if (TStringListEx* list = Headers.Find("ACCEPT-LANGUAGE"))
        AcceptLanguage.Items.Assign(list);

    // Stands in when there is no "ORG" entry, so the reads below need no null check.
    static const TStringListEx none;
    const TStringListEx* org = Headers.Find("ORG");
    if (!org)
        org = &none;
    UserAgent = org->Values("USER-AGENT");
    Host = org->Values("HOST");
    Cookie = org->Values("COOKIE");
    ContentType = org->Values("CONTENT-TYPE");
    // Parameters stay with the subtype: "text/html; charset=x" gives "text" and "html; charset=x".
    // A further "/" makes three parts, and neither field is set.
    if (SplitText("/", ContentType, parts) == 2) {
        ContentMainType = parts.Strings(0);
        ContentSubType = parts.Strings(1);
    }
    // The announced length, 0 when absent or not a number; Body is cut without regard to it.
    ContentLength = StrToIntDef(org->Values("CONTENT-LENGTH"), 0);
    if (const TStringListEx* referer = Headers.Find("REFERER"); referer && referer->Count() > 0)
        Referer = referer->Strings(0);
    // A missing header counts as close, so ckNone does not remain after a Parse.
    Connection = SameText(org->Values("CONNECTION"), "Keep-Alive") ? ckKeepAlive : ckClose;
}
