/*
 * Cuts the text between markers out of a page, either by erasing the consumed part from the
 * caller's string or, in the cutter, by moving a position forward over an unchanged page. An empty
 * marker counts as not found in both. The cutter remembers its latest searches, so that asking
 * again for a marker far ahead or absent need not scan the page anew.
 */
#include "retrieval/StringCutter.h"

namespace {

constexpr std::size_t npos = std::string_view::npos;

std::size_t FindFirst(std::string_view Marker, std::string_view Text, std::size_t From = 0)
{
    if (Marker.empty())
        return npos;
    return Text.find(Marker, From);
}

}  // namespace

// Without the marker Source stays whole. An empty Head alone does not show this, since a marker at
// the very front also gives one but is erased.
void CutBefore(std::string_view Marker, AnsiString& Source, AnsiString& Head)
{
    Head.clear();
    const std::size_t p = FindFirst(Marker, Source);
    if (p == npos)
        return;
    Head.assign(Source, 0, p);
    Source.erase(0, p + Marker.size());
}

// The end marker is sought only behind the start marker: "[" and "]" in "a]b[c]" give "c". The
// view points into Source and lasts no longer than its text.
std::string_view ViewBetween(std::string_view StartMarker, std::string_view EndMarker, std::string_view Source)
{
    const std::size_t p = FindFirst(StartMarker, Source);
    if (p == npos)
        return {};
    const std::size_t tail = p + StartMarker.size();
    const std::size_t q = FindFirst(EndMarker, Source, tail);
    if (q == npos)
        return {};
    return Source.substr(tail, q - tail);
}

void CopyBetween(std::string_view StartMarker, std::string_view EndMarker, std::string_view Source,
                 AnsiString& Value)
{
    Value.assign(ViewBetween(StartMarker, EndMarker, Source));
}

void CutBetween(std::string_view StartMarker, std::string_view EndMarker, AnsiString& Source,
                AnsiString& Value)
{
    Value.clear();
    // Work on positions and shorten Source once at the end.
    std::size_t begin = 0;
    // A missing start marker does not stop the cut, which then begins at the front: "x[hi]y" and
    // "hi]y" both give "hi" and leave "y".
    const std::size_t p = FindFirst(StartMarker, Source);
    if (p != npos)
        begin = p + StartMarker.size();
    const std::size_t q = FindFirst(EndMarker, Source, begin);
    if (q == npos) {
        // Without an end marker the start marker and all before it are still consumed.
        Source.erase(0, begin);
        return;
    }
    Value.assign(Source, begin, q - begin);
    Source.erase(0, q + EndMarker.size());
}

TStringCutter::TStringCutter(std::string_view Page) : page_(Page) {}

std::size_t TStringCutter::Find(std::string_view Marker, std::size_t From)
{
    if (Marker.empty() || From > page_.size())
        return npos;
    ++clock_;
    TFound* oldest = &found_[0];
    for (TFound& f : found_) {
        // A remembered search holds for any start between its own and its match: found at 50 from
        // 10, it answers for 30 but not for 51. A miss holds for every later start.
        if (f.Used != 0 && f.Marker == Marker && f.From <= From && (f.Found == npos || From <= f.Found)) {
            f.Used = clock_;
            return f.Found;
        }
        // Used is 0 in an unfilled slot, so such slots are taken before the least recently used
        // one is overwritten.
        if (f.Used < oldest->Used)
            oldest = &f;
    }
    const std::size_t found = page_.find(Marker, From);
    oldest->Marker.assign(Marker);
    oldest->From = From;
    oldest->Found = found;
    oldest->Used = clock_;
    return found;
}

std::string_view TStringCutter::CutBefore(std::string_view Marker)
{
    const std::size_t p = Find(Marker, pos_);
    if (p == npos)
        return {};
    const std::string_view head = page_.substr(pos_, p - pos_);
    pos_ = p + Marker.size();
    return head;
}

std::string_view TStringCutter::CopyBetween(std::string_view StartMarker, std::string_view EndMarker)
{
    // Leaves pos_ alone, so the same text can still be cut afterwards.
    const std::size_t p = Find(StartMarker, pos_);
    if (p == npos)
        return {};
    const std::size_t tail = p + StartMarker.size();
    const std::size_t q = Find(EndMarker, tail);
    if (q == npos)
        return {};
    return page_.substr(tail, q - tail);
}

std::string_view TStringCutter::CutBetween(std::string_view StartMarker, std::string_view EndMarker)
{
    // The result is not needed, only the move past the start marker; if that is missing, pos_
    // stays and the value starts there. The move stands even when no end marker follows.
    CutBefore(StartMarker);
    const std::size_t q = Find(EndMarker, pos_);
    if (q == npos)
        return {};
    const std::string_view value = page_.substr(pos_, q - pos_);
    pos_ = q + EndMarker.size();
    return value;
}
