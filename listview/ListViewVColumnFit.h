#pragma once
// The columns of a view fill its width: the last column takes the room the others leave.
// The other columns keep the widths they were given (or the user dragged), so sorting,
// sizing and kept widths work on them as before; the last one never gets narrower than
// its MinWidth, and the view scrolls sideways once the others alone are too wide.

class TListViewV;

// The last column's width in Room pixels beside Others pixels of other columns.
int FillingWidth(int Room, int Others, int MinWidth);
// Sizes the last column of View to fill the room of its viewport; nothing without columns.
void FitLastColumn(TListViewV* View);
