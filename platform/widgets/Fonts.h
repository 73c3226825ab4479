#pragma once
// The Japanese gothic face every screen asks for. The Windows face the screens
// were drawn with does not exist on Linux, so the first face of a list of
// common Japanese gothic faces that is installed is asked for, and fontconfig
// fills any gap.

#include <QFont>
#include <QStringList>

// Families in order of preference.
QStringList JapaneseGothicFamilies();
// The gothic face with a character height of PixelSize pixels.
QFont JapaneseGothicFont(int PixelSize = 12);
// Makes the gothic face the application's default font (a QApplication must exist).
void UseJapaneseGothicFont();
