/*
 * Answers lookups on the table of broadcasting kinds. A kind indexes its row directly, while a
 * stored number is first searched for and turned into a kind. Screen texts come from a second
 * array, converted from UTF-8 and parallel to the table; export names come straight from the
 * table.
 */
#include "db/BroadcastKind.h"

#include "platform/core/CodePage.h"

#include <array>

namespace {

constexpr bool inTableOrder()
{
    // Swapping two rows stops the build here; otherwise KindInfo would return another kind's row.
    for (std::size_t i = 0; i < kBroadcastKindCount; ++i)
        if (static_cast<std::size_t>(kBroadcastKinds[i].Kind) != i)
            return false;
    return true;
}
static_assert(inTableOrder(), "the table is indexed by kind");

// Converted once: the list view asks for the kind column on every paint.
struct TKindTexts {
    AnsiString TabCaption, ShownName, ColumnName;
};

const std::array<TKindTexts, kBroadcastKindCount>& kindTexts()
{
    // Built on the first call, so no conversion runs during program start.
    static const auto texts = [] {
        std::array<TKindTexts, kBroadcastKindCount> t;
        for (std::size_t i = 0; i < kBroadcastKindCount; ++i)
            t[i] = {Utf8ToCp932Lossy(kBroadcastKinds[i].TabCaption), Utf8ToCp932Lossy(kBroadcastKinds[i].ShownName),
                    Utf8ToCp932Lossy(kBroadcastKinds[i].ColumnName)};
        return t;
    }();
    return texts;
}

const TKindTexts& textsOf(TBroadcastKind Kind)
{
    return kindTexts()[static_cast<std::size_t>(Kind)];
}

}  // namespace

std::span<const TBroadcastKindInfo> BroadcastKinds()
{
    return kBroadcastKinds;
}

const TBroadcastKindInfo& KindInfo(TBroadcastKind Kind)
{
    // No range check: Kind must be one of the enumerators.
    return kBroadcastKinds[static_cast<std::size_t>(Kind)];
}

std::int32_t ModeIntOf(TBroadcastKind Kind)
{
    return KindInfo(Kind).ModeInt;
}

std::optional<TBroadcastKind> KindOfModeInt(std::int32_t ModeInt)
{
    // Compared, not used as an index, so a stored 7 or -1 gives nullopt.
    for (const TBroadcastKindInfo& info : kBroadcastKinds)
        if (info.ModeInt == ModeInt)
            return info.Kind;
    return std::nullopt;
}

AnsiString KindTabCaption(TBroadcastKind Kind)
{
    return textsOf(Kind).TabCaption;
}

AnsiString KindShownName(TBroadcastKind Kind)
{
    return textsOf(Kind).ShownName;
}

AnsiString KindColumnName(std::int32_t ModeInt)
{
    // 2 finds Cs, whose column text is also "不明", so the result doesn't reveal an unknown number.
    if (const auto kind = KindOfModeInt(ModeInt))
        return textsOf(*kind).ColumnName;
    static const AnsiString unknown = Utf8ToCp932Lossy("不明");
    return unknown;
}

std::string_view KindExportName(std::int32_t ModeInt)
{
    const auto kind = KindOfModeInt(ModeInt);
    return kind ? KindInfo(*kind).ExportName : "other";
}
