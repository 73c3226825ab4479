/*
 * Stores lines of text, each with a borrowed object pointer, and reads them on demand as
 * name=value pairs. Nothing is indexed or sorted: lookups scan from the top, so the first of
 * several equal names wins. The name methods all split at the first "=", and SetText and Text
 * convert between the lines and one block of text.
 */
#include "platform/core/StringList.h"

#include "platform/core/Exceptions.h"

#include <string>

void TStringList::check(int Index) const
{
    if (Index < 0 || Index >= Count())
        throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
}

// The reference points into the list, so adding or deleting lines can leave it dangling.
const AnsiString& TStringList::Strings(int Index) const
{
    check(Index);
    return lines_[static_cast<std::size_t>(Index)].text;
}

void TStringList::SetStrings(int Index, const AnsiString& S)
{
    check(Index);
    lines_[static_cast<std::size_t>(Index)].text = S;
}

TObject* TStringList::Objects(int Index) const
{
    check(Index);
    return lines_[static_cast<std::size_t>(Index)].object;
}

void TStringList::SetObjects(int Index, TObject* Object)
{
    check(Index);
    lines_[static_cast<std::size_t>(Index)].object = Object;
}

int TStringList::Add(const AnsiString& S)
{
    return AddObject(S, nullptr);
}

int TStringList::AddObject(const AnsiString& S, TObject* Object)
{
    lines_.push_back({S, Object});
    return Count() - 1;
}

void TStringList::Reserve(int Count)
{
    // A negative count would turn into a huge std::size_t and make reserve throw.
    if (Count > 0)
        lines_.reserve(static_cast<std::size_t>(Count));
}

void TStringList::Insert(int Index, const AnsiString& S)
{
    if (Index < 0 || Index > Count())
        throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
    lines_.insert(lines_.begin() + Index, Line{S, nullptr});
}

void TStringList::Delete(int Index)
{
    check(Index);
    lines_.erase(lines_.begin() + Index);
}

void TStringList::Clear()
{
    lines_.clear();
}

int TStringList::IndexOf(std::string_view S) const
{
    for (int i = 0; i < Count(); ++i)
        if (SameText(lines_[static_cast<std::size_t>(i)].text, S))
            return i;
    return -1;
}

int TStringList::IndexOfObject(const TObject* Object) const
{
    // Searching for nullptr finds the first line that has no object.
    for (int i = 0; i < Count(); ++i)
        if (lines_[static_cast<std::size_t>(i)].object == Object)
            return i;
    return -1;
}

AnsiString TStringList::Names(int Index) const
{
    const AnsiString& line = Strings(Index);
    const auto eq = line.find('=');
    return eq == AnsiString::npos ? AnsiString() : line.substr(0, eq);
}

int TStringList::IndexOfName(std::string_view Name) const
{
    for (int i = 0; i < Count(); ++i) {
        const std::string_view line = lines_[static_cast<std::size_t>(i)].text;
        const auto eq = line.find('=');
        // The line must contain "=", so an empty Name matches "=x" but not a plain line.
        if (eq != std::string_view::npos && SameText(line.substr(0, eq), Name))
            return i;
    }
    return -1;
}

AnsiString TStringList::ValueFromIndex(int Index) const
{
    const AnsiString& line = Strings(Index);
    const auto eq = line.find('=');
    return eq == AnsiString::npos ? AnsiString() : line.substr(eq + 1);
}

AnsiString TStringList::Values(std::string_view Name) const
{
    // A missing name and a name with an empty value give the same result; IndexOfName tells them
    // apart.
    const int i = IndexOfName(Name);
    return i < 0 ? AnsiString() : ValueFromIndex(i);
}

void TStringList::SetValues(std::string_view Name, std::string_view Value)
{
    const int i = IndexOfName(Name);
    if (Value.empty()) {
        if (i >= 0)
            Delete(i);
        return;
    }
    AnsiString line(Name);
    line += '=';
    line += Value;
    // A replaced line keeps its position and object pointer but takes the caller's spelling of the
    // name.
    if (i >= 0)
        lines_[static_cast<std::size_t>(i)].text = std::move(line);
    else
        Add(line);
}

AnsiString TStringList::Text() const
{
    AnsiString r;
    for (const Line& line : lines_) {
        r += line.text;
        r += "\r\n";
    }
    return r;
}

void TStringList::SetText(std::string_view S)
{
    // Objects go with the old lines. S must not view a line of this list, because the lines are
    // destroyed before S is read.
    lines_.clear();
    std::size_t start = 0;
    for (std::size_t i = 0; i < S.size(); ++i) {
        if (S[i] == '\r' || S[i] == '\n') {
            Add(AnsiString(S.substr(start, i - start)));
            // Steps over the LF of a CR LF pair so it does not add an empty line. For "a\r\nb",
            // the CR at 1 adds "a", i moves to 2 and start becomes 3.
            if (S[i] == '\r' && i + 1 < S.size() && S[i + 1] == '\n')
                ++i;
            start = i + 1;
        }
    }
    if (start < S.size())
        Add(AnsiString(S.substr(start)));
}

void TStringList::Assign(TPersistent* Source)
{
    // A null Source also fails the cast and ends in the base class, which raises EAssignError.
    if (auto* other = dynamic_cast<TStringList*>(Source)) {
        if (other != this)
            lines_ = other->lines_;
        return;
    }
    TPersistent::Assign(Source);
}
