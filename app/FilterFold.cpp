#include "app/FilterFold.h"

QString FoldForFilter(const QString& Text)
{
    // Compatibility composition turns full-width ASCII into ASCII and half-width
    // katakana (with its sound marks) into full-width katakana.
    QString folded = Text.normalized(QString::NormalizationForm_KC);
    for (QChar& c : folded) {
        const char16_t u = c.unicode();
        if (u >= 0x3041 && u <= 0x3096)
            c = QChar(static_cast<char16_t>(u + 0x60));
    }
    return folded.toCaseFolded();
}

bool FilterMatches(const QString& Name, const QString& Filter)
{
    return Filter.isEmpty() || FoldForFilter(Name).contains(FoldForFilter(Filter));
}
