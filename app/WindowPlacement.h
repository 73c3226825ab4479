#pragma once
// Where and how large the window opens. A first start (no size kept) gets room for whole
// region names and about FirstStartRows rows in each list; a kept size comes back as it
// was. Either way the window, its frame included, is moved and cut to lie inside the
// screen's available area, never below its smallest size.

#include <QRect>
#include <QSize>

// Rows each list shows at the first start, about.
constexpr int FirstStartRows = 12;

// Wanted (the window's outer rectangle) moved, then cut, to lie inside Available; never
// smaller than Minimum (which then may stick out at the right and the bottom).
QRect PlaceInside(const QRect& Wanted, const QRect& Available, const QSize& Minimum);

// The first start's size: Default grown by what the lists lack. The tabs and the stored
// list share extra height half and half, the region column takes half of extra width.
struct TFirstStartNeeds {
    int RowHeight = 0;       // of the region and station lists
    int RowsShown = 0;       // rows those lists show at Default
    int TextRoom = 0;        // pixels for a region name at Default
    int TextWanted = 0;      // pixels the longest region name takes
};
QSize FirstStartSize(const QSize& Default, const TFirstStartNeeds& Needs);
