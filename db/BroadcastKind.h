#pragma once
// The kinds of broadcasting a station belongs to, and everything the program
// says or sends per kind, in one table. A station record keeps its kind in the
// column ModeInt; those stored numbers never change.

#include "platform/core/AnsiStrings.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <span>
#include <string_view>

enum class TBroadcastKind : std::uint8_t { Terrestrial, Bs, Cs, E2, Catv };

struct TBroadcastKindInfo {
    TBroadcastKind Kind;
    std::int32_t ModeInt;         // the stored number
    std::string_view TabCaption;  // the window's tab (UTF-8)
    std::string_view ShownName;   // in the line of stored counts (UTF-8)
    std::string_view ColumnName;  // in the channel list's kind column (UTF-8)
    std::string_view SiteCode;    // "tikicd" of the kind's list; empty: listed by region
    std::string_view ExportName;  // the kind in exported files
    bool Offered;                 // the user sees its tab and its count
};

// Every kind, in the order of the enumeration and of the window's tabs. The
// kind column names only terrestrial and BS digital stations. The site has no
// list of its own for cable: asked for it, it answers with the E2 list.
inline constexpr TBroadcastKindInfo kBroadcastKinds[] = {
    {TBroadcastKind::Terrestrial, 0, "地上波放送", "地上波", "地上波", "", "terrestrial", true},
    {TBroadcastKind::Bs, 1, "BSデジタル", "BS", "その他", "3001", "bs", true},
    {TBroadcastKind::Cs, 2, "CS", "CS", "不明", "1000", "cs", true},
    {TBroadcastKind::E2, 3, "E2byスカパー", "E2", "不明", "3003", "e2", true},
    {TBroadcastKind::Catv, 4, "CATV", "CATV", "不明", "3003", "catv", false},
};
inline constexpr std::size_t kBroadcastKindCount = std::size(kBroadcastKinds);

std::span<const TBroadcastKindInfo> BroadcastKinds();
const TBroadcastKindInfo& KindInfo(TBroadcastKind Kind);

std::int32_t ModeIntOf(TBroadcastKind Kind);
// The kind stored as ModeInt; none for a number no kind has.
std::optional<TBroadcastKind> KindOfModeInt(std::int32_t ModeInt);

// The texts in code page 932, as the screens hold them.
AnsiString KindTabCaption(TBroadcastKind Kind);
AnsiString KindShownName(TBroadcastKind Kind);
// "不明" for a number no kind has.
AnsiString KindColumnName(std::int32_t ModeInt);
// "other" for a number no kind has.
std::string_view KindExportName(std::int32_t ModeInt);
