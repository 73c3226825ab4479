#pragma once
// The window's size and the split between the tabs and the station list, the tab and the
// region the user was at, and the order and column widths of the station list, kept
// between runs in "Pemvik/Pemvik.conf" under the XDG config folder ($XDG_CONFIG_HOME, else
// ~/.config). They are the user's taste, not data: the database never holds them.

#include <QSize>
#include <QString>

#include <vector>

struct TWindowSettings {
    // The window's inner size; invalid when none is stored.
    QSize Size;
    // The share, 0 to 1, of the height beyond the default that goes to the tabs; below 0 when
    // none is stored.
    double Split = -1;
    // The object name of the tab in front ("TSLocal", "TSBSDigital", ...); empty when none.
    QString Tab;
    // The area code of the region selected on the terrestrial tab; empty when none.
    QString Region;
    // The station list's sort column, -1 for the stored order, and its direction.
    int SortColumn = -1;
    bool SortDescending = false;
    // The station list's column widths, in column order; empty when none are stored.
    std::vector<int> ColumnWidths;
};

// The settings file, from the environment of the moment.
QString WindowSettingsFile();
// What is stored; a missing file, key or an unusable value reads as not stored.
TWindowSettings ReadWindowSettings();
// Stores every value; false when the file could not be written.
bool WriteWindowSettings(const TWindowSettings& Settings);
