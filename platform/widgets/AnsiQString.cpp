/*
 * Both directions pass through UTF-8, the form shared by the CP932 routines and QString, and empty
 * input returns early as an empty result.
 */
#include "platform/widgets/AnsiQString.h"

#include "platform/core/CodePage.h"

#include <QList>

QString QStringFromAnsi(std::string_view Text)
{
    if (Text.empty())
        return {};
    const std::string utf8 = Cp932ToUtf8Lossy(Text);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

AnsiString AnsiFromQString(const QString& Text)
{
    if (Text.isEmpty())
        return {};
    const auto convert = [](const QString& Part) {
        const QByteArray utf8 = Part.toUtf8();
        return Utf8ToCp932(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
    };
    if (auto whole = convert(Text))
        return *whole;
    // One "?" per character that CP932 cannot hold, not one per byte.
    AnsiString result;
    // toUcs4 joins surrogate pairs, so a character outside the BMP gives one "?": A, U+1F600, B
    // comes out as "A?B".
    for (const uint cp : Text.toUcs4()) {
        const char32_t one[] = {static_cast<char32_t>(cp)};
        const auto part = convert(QString::fromUcs4(one, 1));
        result += part ? *part : AnsiString("?");
    }
    return result;
}
