#pragma once
// The screens' own texts are written here in UTF-8 and held in code page 932,
// like every other text of the program.

#include "platform/core/AnsiStrings.h"
#include "platform/core/CodePage.h"

#include <string_view>

// Text must be UTF-8 that code page 932 can hold (the screens' literals are).
inline AnsiString Sjis(std::string_view Utf8)
{
    return Utf8ToCp932Lossy(Utf8);
}
