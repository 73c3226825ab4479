#include "app/FilterFold.h"

namespace {

constexpr char16_t SpacingVoicedMark = u'\u309B';      // ゛
constexpr char16_t SpacingSemiVoicedMark = u'\u309C';  // ゜
constexpr char16_t CombiningVoicedMark = u'\u3099';
constexpr char16_t CombiningSemiVoicedMark = u'\u309A';
constexpr char16_t FirstHiragana = u'\u3041';    // ぁ
constexpr char16_t LastHiragana = u'\u3096';     // ゖ (ゔ ゕ ゖ included)
constexpr char16_t HiraganaIterationMark = u'\u309D';  // ゝ ゞ → ヽ ヾ
constexpr char16_t VoicedHiraganaIterationMark = u'\u309E';
constexpr char16_t KatakanaOffset = 0x60;        // the katakana block mirrors hiragana 0x60 higher

bool IsKana(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x3041 && u <= 0x30FF) || (u >= 0xFF66 && u <= 0xFF9D);
}

bool IsAscii(const QString& Text)
{
    for (QChar c : Text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

}  // namespace

QString FoldForFilter(const QString& Text)
{
    // Plain ASCII is already in its folded form except for letter case; most names typed
    // into a filter are, and NFKC would only cost time there.
    if (IsAscii(Text))
        return Text.toCaseFolded();

    // NFKC does the width work: full-width ASCII and the ideographic space become ASCII,
    // half-width katakana and its marks become full-width, and a kana followed by a (now
    // combining) sound mark is composed into one character (ｶﾞ→ガ, ｳﾞ→ヴ). Its other
    // compatibility mappings (①→1, ㈱→(株)) are welcome in a filter, since they apply to
    // name and filter alike.
    //
    // The spacing marks ゛ ゜ are the exception: NFKC turns them into a space followed by
    // the combining mark, so "カ゛" would never meet "ガ". Written after a kana they mean the
    // same as the combining marks, so they become those first and compose like ﾞ and ﾟ.
    QString marked = Text;
    for (qsizetype i = 1; i < marked.size(); ++i) {
        if (!IsKana(marked[i - 1]))
            continue;
        if (marked[i] == SpacingVoicedMark)
            marked[i] = QChar(CombiningVoicedMark);
        else if (marked[i] == SpacingSemiVoicedMark)
            marked[i] = QChar(CombiningSemiVoicedMark);
    }
    QString folded = marked.normalized(QString::NormalizationForm_KC);

    // NFKC keeps hiragana and katakana apart (they are not compatibility forms of each
    // other), so that step is ours. Composition has already happened, so が is one
    // character here and maps straight to ガ.
    for (QChar& c : folded) {
        const char16_t u = c.unicode();
        if ((u >= FirstHiragana && u <= LastHiragana) || u == HiraganaIterationMark ||
            u == VoicedHiraganaIterationMark)
            c = QChar(char16_t(u + KatakanaOffset));
    }
    // After the width fold, so that full-width Ａ and ａ meet as well.
    return folded.toCaseFolded();
}

bool FilterMatches(const QString& Name, const QString& Filter)
{
    if (Filter.isEmpty())
        return true;
    return FoldForFilter(Name).contains(FoldForFilter(Filter));
}
