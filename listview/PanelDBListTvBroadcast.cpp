#include "listview/PanelDBListTvBroadcast.h"

#include "db/DBTvBroadcast.h"
#include "db/DMUnit.h"
#include "listview/ListViewV.h"

void TPanelDBListTvBroadcast::Start()
{
    SetupColumns();
    Refresh();
}

void TPanelDBListTvBroadcast::SetupColumns()
{
    ClearColumns();
    AddColumn("\x95\xfa\x91\x97\x8e\xed\x95\xca", 96, true);  // 放送種別
    AddColumn("\x92\x6e\x88\xe6", 96, true);                  // 地域
    AddColumn("\x95\xfa\x91\x97\x8b\xc7\x96\xbc", 160, true);  // 放送局名
    AddColumn("\x83\x57\x83\x83\x83\x93\x83\x8b", 160, true);  // ジャンル
}

void TPanelDBListTvBroadcast::Refresh()
{
    ClearItems();
    AddItems(*DM->TvBroadcastItems());
}

void TPanelDBListTvBroadcast::DrawCell(TCanvas* Canvas, int ACol, int, const QRect& Rect, TOwnerDrawState State,
                                       TDBListItem* Record)
{
    const int x = Rect.left() + 1;
    const int y = Rect.top() + 1;
    if (State & odSelected) {
        Canvas->Brush.Color = clBlue;
        Canvas->Font.Color = clWhite;
    } else {
        Canvas->Brush.Color = clWhite;
        Canvas->Font.Color = clBlack;
    }
    const auto* channel = dynamic_cast<const TDBTvBroadcastItem*>(Record);
    if (!channel) {
        // A row painted before its record is attached: an empty cell.
        Canvas->TextRect(Rect, x, y, AnsiString());
        return;
    }
    AnsiString text;
    switch (ACol) {
    case 0: text = channel->ModeName(); break;
    case 1: text = channel->AreaName(); break;
    case 2: text = channel->Name; break;
    case 3: text = channel->GenreName; break;
    default: return;
    }
    Canvas->TextRect(Rect, x, y, text);
}
