#pragma once
// The language of the program's messages on the terminal (help, errors of the
// command line, export and import), from the locale variables.

#include <string_view>

// True when the first set one of LC_ALL, LC_MESSAGES and LANG starts with "ja".
bool MessagesInJapanese();

// Ja or En, by MessagesInJapanese().
inline std::string_view ByLanguage(std::string_view Ja, std::string_view En)
{
    return MessagesInJapanese() ? Ja : En;
}
