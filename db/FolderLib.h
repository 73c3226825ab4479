#pragma once
// The data folder in which the database file lives.

#include "platform/core/AnsiStrings.h"

// The folder chosen with UseDataFolder when there is one; otherwise
// $XDG_DATA_HOME (else ~/.local/share), created with its parents when missing,
// followed by "Pemvik/". Always ends in "/".
AnsiString GetDataFolder();
// Keeps the database file directly in Folder instead of the XDG data folder,
// for the rest of the run (the lists read the folder when they are created).
// Folder must be absolute; it is made with its parents when missing. False,
// with Error set to a reason, when it is not absolute, is not a folder or
// cannot be made; the earlier choice then stands.
bool UseDataFolder(const AnsiString& Folder, AnsiString& Error);
// Back to the XDG data folder.
void ForgetDataFolder();
// True when Path is an existing folder or could be created (one level only).
bool MakeFolder(const AnsiString& Path);
