/*
 * Encodes bytes with Qt; fromRawData borrows Text's memory, which toBase64 reads before this
 * returns.
 */
#include "net/Base64.h"

#include <QByteArray>

AnsiString Base64Encode(std::string_view Text)
{
    const QByteArray encoded =
        QByteArray::fromRawData(Text.data(), static_cast<qsizetype>(Text.size())).toBase64();
    return AnsiString(encoded.constData(), static_cast<std::size_t>(encoded.size()));
}
