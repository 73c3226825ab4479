/*
 * Stretches or shrinks the last column so that the columns together span the viewport.
 */
#include "listview/ListViewVColumnFit.h"

#include "listview/ListViewV.h"
#include "listview/ListViewVScrollBox.h"

#include <algorithm>

int FillingWidth(int Room, int Others, int MinWidth)
{
    // With Room 300 and Others 220 the result is 80; with Others 290 and MinWidth 16 it is 16.
    return std::max(MinWidth, Room - Others);
}

void FitLastColumn(TListViewV* View)
{
    const int count = View->Columns->Count();
    if (count == 0 || !View->ScrollBox || !View->ScrollBox->ClipPanel)
        return;
    int others = 0;
    for (int i = 0; i + 1 < count; ++i)
        others += View->Columns->Items(i)->Width();
    TListViewVColumn* last = View->Columns->Items(count - 1);
    const int width = FillingWidth(View->ScrollBox->ClipPanel->Width(), others, last->MinWidth);
    // SetWidth lays the columns out even when unchanged, which can lead back here through
    // UpdateHScroll.
    if (width != last->Width())
        last->SetWidth(width);
}
