/*
 * Hashes the bytes with Qt's MD5 and returns the digest as hex text; the input is viewed in place,
 * not copied.
 */
#include "net/MD5.h"

#include <QByteArrayView>
#include <QCryptographicHash>

AnsiString MD5Hex(const void* Data, std::size_t Length)
{
    const QByteArray hex =
        QCryptographicHash::hash(QByteArrayView(static_cast<const char*>(Data), static_cast<qsizetype>(Length)),
                                 QCryptographicHash::Md5)
            .toHex();
    return AnsiString(hex.constData(), static_cast<std::size_t>(hex.size()));
}
