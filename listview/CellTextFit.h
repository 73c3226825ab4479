#pragma once
// How a text sits in a cell of a column list: a little air at either side, and a text
// longer than the room ends in "…" instead of running into the next column.

#include <QString>

class QFontMetrics;
class QRect;

// Pixels kept free at the left and the right of a cell's text.
constexpr int CellPadding = 3;

// The room for the text of a cell CellWidth pixels wide.
int CellTextRoom(int CellWidth);
// Whether Text fits whole in a cell CellWidth pixels wide.
bool CellTextFits(const QString& Text, const QFontMetrics& Metrics, int CellWidth);
// Text as drawn in a cell CellWidth pixels wide: whole when it fits, else cut to end in "…".
QString FitCellText(const QString& Text, const QFontMetrics& Metrics, int CellWidth);
