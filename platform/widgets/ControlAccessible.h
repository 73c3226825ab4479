#pragma once
// What screen readers learn of the controls that paint their own text: a label or a
// plain panel with a caption reads as a label with that text, a group box as a group
// named by its caption. Controls built on Qt's own widgets (buttons, edit boxes, lists,
// tabs) are described by Qt.

class QObject;

// Installs the description once per program; every control's constructor calls it.
void InstallControlAccessible();
// Tells a listening screen reader that Control's caption (its accessible name) changed.
void AnnounceCaptionChange(QObject* Control);
