#include "platform/widgets/Fonts.h"

#include <QApplication>
#include <QFontDatabase>

#include <optional>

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

namespace {

// The first family of the list that is installed here; empty when none is.
QString installedGothicFamily()
{
    const QStringList installed = QFontDatabase::families();
    for (const QString& family : JapaneseGothicFamilies())
        if (installed.contains(family, Qt::CaseInsensitive))
            return family;
    return {};
}

}  // namespace

QFont JapaneseGothicFont(int PixelSize)
{
    QFont font;
    // Asked for by the one family that is there. Given several, Qt has
    // fontconfig sort every font on the system for each script a font is
    // loaded for, whether a character is missing or not (about 6 % of the
    // window's start); one family looks for fallbacks only when a character
    // is missing from it. The fonts do not change while the program runs, so
    // they are looked at once.
    static std::optional<QString> installed;
    if (!installed && qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        installed = installedGothicFamily();
    if (installed && !installed->isEmpty())
        font.setFamily(*installed);
    else
        font.setFamilies(JapaneseGothicFamilies());
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(PixelSize > 0 ? PixelSize : 12);
    return font;
}

void UseJapaneseGothicFont()
{
    QApplication::setFont(JapaneseGothicFont());
}
