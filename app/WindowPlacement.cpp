/*
 * Integer arithmetic on sizes and rectangles alone: one function fits a wanted window to a screen
 * area, the other enlarges a default size.
 */
#include "app/WindowPlacement.h"

#include <algorithm>

QRect PlaceInside(const QRect& Wanted, const QRect& Available, const QSize& Minimum)
{
    if (!Available.isValid())
        return Wanted;
    // The minimum is applied last, so it wins over a smaller available area.
    const int width = std::max(Minimum.width(), std::min(Wanted.width(), Available.width()));
    const int height = std::max(Minimum.height(), std::min(Wanted.height(), Available.height()));
    // Moved left and up no further than the available area's corner.
    const int left = std::max(Available.left(), std::min(Wanted.left(), Available.right() + 1 - width));
    // QRect's bottom() is top() + height() - 1, hence the + 1.
    const int top = std::max(Available.top(), std::min(Wanted.top(), Available.bottom() + 1 - height));
    return QRect(left, top, width, height);
}

QSize FirstStartSize(const QSize& Default, const TFirstStartNeeds& Needs)
{
    const int missingRows = std::max(0, FirstStartRows - Needs.RowsShown);
    const int missingText = std::max(0, Needs.TextWanted - Needs.TextRoom);
    // With 8 rows shown at 20 pixels each, 4 are missing and the height grows by 160.
    return QSize(Default.width() + 2 * missingText, Default.height() + 2 * missingRows * Needs.RowHeight);
}
