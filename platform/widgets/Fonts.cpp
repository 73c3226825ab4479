#include "platform/widgets/Fonts.h"

#include <QApplication>

QStringList JapaneseGothicFamilies()
{
    return {
        QStringLiteral("Noto Sans CJK JP"),
        QStringLiteral("Noto Sans JP"),
        QStringLiteral("Source Han Sans JP"),
        QStringLiteral("IPAPGothic"),
        QStringLiteral("IPAexGothic"),
        QStringLiteral("IPAGothic"),
        QStringLiteral("TakaoPGothic"),
        QStringLiteral("VL PGothic"),
        QStringLiteral("VL Gothic"),
        QStringLiteral("Droid Sans Japanese"),
        QStringLiteral("Sans Serif"),
    };
}

QFont JapaneseGothicFont(int PixelSize)
{
    QFont font;
    font.setFamilies(JapaneseGothicFamilies());
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(PixelSize > 0 ? PixelSize : 12);
    return font;
}

void UseJapaneseGothicFont()
{
    QApplication::setFont(JapaneseGothicFont());
}
