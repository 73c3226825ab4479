/*
 * Takes CellPadding off both sides of a cell, never going below zero: 50 pixels leave 44, 4 leave
 * 0. Fitting and cutting share that room.
 */
#include "listview/CellTextFit.h"

#include <QFontMetrics>

#include <algorithm>

int CellTextRoom(int CellWidth)
{
    return std::max(0, CellWidth - 2 * CellPadding);
}

bool CellTextFits(const QString& Text, const QFontMetrics& Metrics, int CellWidth)
{
    return Metrics.horizontalAdvance(Text) <= CellTextRoom(CellWidth);
}

QString FitCellText(const QString& Text, const QFontMetrics& Metrics, int CellWidth)
{
    if (CellTextFits(Text, Metrics, CellWidth))
        return Text;
    return Metrics.elidedText(Text, Qt::ElideRight, CellTextRoom(CellWidth));
}
