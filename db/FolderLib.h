#pragma once
// The data folder in which the database file lives.

#include "platform/core/AnsiStrings.h"

// $XDG_DATA_HOME (else ~/.local/share), created with its parents when missing,
// followed by "Pemvik/". Always ends in "/".
AnsiString GetDataFolder();
// True when Path is an existing folder or could be created (one level only).
bool MakeFolder(const AnsiString& Path);
