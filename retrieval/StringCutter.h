#pragma once
// Cutting records out of downloaded pages by literal markers.
//
// Searching finds the first occurrence, byte by byte and case-sensitive, with
// no knowledge of double-byte characters; an empty marker is never found. Each
// routine first empties its output.

#include "platform/core/AnsiStrings.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// Drops everything up to and including the first Marker from Source; Head gets
// the bytes before the marker. Nothing changes when there is no Marker.
void CutBefore(std::string_view Marker, AnsiString& Source, AnsiString& Head);
// Value gets the text between the first StartMarker and the first EndMarker
// behind it; empty when either is missing.
void CopyBetween(std::string_view StartMarker, std::string_view EndMarker, std::string_view Source,
                 AnsiString& Value);
// The same text as a view into Source, without a copy.
std::string_view ViewBetween(std::string_view StartMarker, std::string_view EndMarker, std::string_view Source);
// Drops Source through the first StartMarker (when there is one), then Value
// gets the text before the next EndMarker and Source is dropped through that
// marker. Without an EndMarker, Value stays empty and only the first cut stands.
void CutBetween(std::string_view StartMarker, std::string_view EndMarker, AnsiString& Source,
                AnsiString& Value);

// The same three cuts on a page that stays where it is: "the source" is the
// page from a cut position on, and cutting moves the position. Results are
// views into the page, which must outlive the cutter. Repeated searches for a
// marker reuse what an earlier search found, so a loop of cuts over a page
// costs time in proportion to the page, not to its square.
class TStringCutter {
public:
    explicit TStringCutter(std::string_view Page);

    // What is left of the page.
    std::string_view Rest() const { return page_.substr(pos_); }
    bool Empty() const { return pos_ >= page_.size(); }

    // Like CutBefore; gives the head.
    std::string_view CutBefore(std::string_view Marker);
    // Like CopyBetween on what is left.
    std::string_view CopyBetween(std::string_view StartMarker, std::string_view EndMarker);
    // Like CutBetween.
    std::string_view CutBetween(std::string_view StartMarker, std::string_view EndMarker);

private:
    // Position of the first Marker at or after From; npos when none or empty.
    std::size_t Find(std::string_view Marker, std::size_t From);

    // One remembered search: no Marker in [From, Found), and one at Found
    // (or none at all behind From when Found is npos).
    struct TFound {
        AnsiString Marker;  // a copy: the caller's marker may be a temporary
        std::size_t From = 0;
        std::size_t Found = 0;
        std::uint64_t Used = 0;  // 0: slot not used yet
    };

    std::string_view page_;
    std::size_t pos_ = 0;
    std::array<TFound, 8> found_{};
    std::uint64_t clock_ = 0;
};
