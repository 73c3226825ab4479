#pragma once
// The window's size and the split between the tabs and the station list, kept between runs
// in "Pemvik/Pemvik.conf" under the XDG config folder ($XDG_CONFIG_HOME, else ~/.config).
// They are the user's taste, not data: the database never holds them.

#include <QSize>
#include <QString>

struct TWindowSettings {
    // The window's inner size; invalid when none is stored.
    QSize Size;
    // The share, 0 to 1, of the height beyond the default that goes to the tabs; below 0 when
    // none is stored.
    double Split = -1;
};

// The settings file, from the environment of the moment.
QString WindowSettingsFile();
// What is stored; a missing file, key or an unusable value reads as not stored.
TWindowSettings ReadWindowSettings();
// Stores both values; false when the file could not be written.
bool WriteWindowSettings(const TWindowSettings& Settings);
