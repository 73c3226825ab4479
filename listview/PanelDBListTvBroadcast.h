#pragma once
// TPanelDBListTvBroadcast: the stored channels, one row each, with the kind of
// broadcast, the region, the station name and the genre.

#include "listview/PanelDBList.h"

class TPanelDBListTvBroadcast : public TPanelDBList {
    Q_OBJECT

public:
    using TPanelDBList::TPanelDBList;

    // The four columns, then one row per stored channel.
    void Start();
    // Replaces the columns by the four fixed ones.
    void SetupColumns();
    // One row per record of the stored channel list, in list order.
    void Refresh();

protected:
    void DrawCell(TCanvas* Canvas, int ACol, int ARow, const QRect& Rect, TOwnerDrawState State,
                  TDBListItem* Record) override;
};
