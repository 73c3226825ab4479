#pragma once
// Conversions at the screen edge: the program keeps text as code page 932
// bytes, Qt shows QString.

#include "platform/core/AnsiStrings.h"

#include <QString>

#include <string_view>

// CP932 bytes as screen text; bytes that are not valid CP932 show as U+FFFD
// instead of failing, so an odd station name still shows.
QString QStringFromAnsi(std::string_view Text);
// Screen text as CP932 bytes; characters CP932 cannot hold become "?".
AnsiString AnsiFromQString(const QString& Text);
