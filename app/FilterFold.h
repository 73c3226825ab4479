#pragma once

#include <QString>

// The text fold behind the list filters: two texts that a Japanese reader takes for the same
// name fold to the same text. Full-width ASCII becomes half-width (Ａ→A), half-width katakana
// becomes full-width with its sound marks joined (ｶﾞ→ガ, ﾊﾟ→パ), hiragana becomes katakana
// (か→カ, ゔ→ヴ), and letter case is folded. Pure functions, no state.
QString FoldForFilter(const QString& Text);

// True when Name contains Filter once both are folded; an empty filter matches every name.
// To test many names against one filter, fold the filter once and the names once each, and
// compare with QString::contains: that is exactly what this does.
bool FilterMatches(const QString& Name, const QString& Filter);
