#include "db/DBTvBroadcast.h"

#include "db/DBTvLocalArea.h"
#include "db/DMUnit.h"
#include "db/FolderLib.h"

TDBTvBroadcastItem::TDBTvBroadcastItem() = default;

void TDBTvBroadcastItem::DefineParams()
{
    ReserveParams(17);
    AddIntegerParam("ChannelNo", &ChannelNo, kkKey1);
    AddIntegerParam("ChannelEx", &ChannelEx, kkKey1);
    AddStringParam("Name", &Name, kkKey2, 64);
    AddBooleanParam("Enabled", &Enabled, kkNone);
    AddIntegerParam("PageNo", &PageNo, kkNone);
    AddIntegerParam("ModeInt", &ModeInt, kkNone);
    AddStringParam("AreaStr", &AreaStr, kkNone, 8);
    AddIntegerParam("ExtensionIndex", &ExtensionIndex, kkNone);
    AddBooleanParam("Extended", &Extended, kkNone);
    AddIntegerParam("ExtendTime", &ExtendTime, kkNone);
    AddBooleanParam("UseTvGuide", &UseTvGuide, kkNone);
    AddBooleanParam("UseCsAnalog", &UseCsAnalog, kkNone);
    AddBooleanParam("UseCsDigital", &UseCsDigital, kkNone);
    AddBooleanParam("UseBsDigital", &UseBsDigital, kkNone);
    AddBooleanParam("BsAnalog", &BsAnalog, kkNone);
    AddIntegerParam("IndexNo", &IndexNo, kkNone);
    AddStringParam("GenreName", &GenreName, kkNone, 32);
}

void TDBTvBroadcastItem::Assign(TPersistent* Source)
{
    auto* s = dynamic_cast<TDBTvBroadcastItem*>(Source);
    if (!s) {
        TDBListItem::Assign(Source);
        return;
    }
    Name = s->Name;
    ChannelNo = s->ChannelNo;
    Enabled = s->Enabled;
    PageNo = s->PageNo;
    ModeInt = s->ModeInt;
    AreaStr = s->AreaStr;
    ExtensionIndex = s->ExtensionIndex;
    Extended = s->Extended;
    ExtendTime = s->ExtendTime;
    ChannelEx = s->ChannelEx;
    UseTvGuide = s->UseTvGuide;
    UseCsAnalog = s->UseCsAnalog;
    UseCsDigital = s->UseCsDigital;
    UseBsDigital = s->UseBsDigital;
    BsAnalog = s->BsAnalog;
    IndexNo = s->IndexNo;
    GenreName = s->GenreName;
}

AnsiString TDBTvBroadcastItem::ModeName() const
{
    switch (ModeInt) {
    case 0:
        return "\x92\x6e\x8f\xe3\x94\x67";  // 地上波
    case 1:
        return "\x82\xbb\x82\xcc\x91\xbc";  // その他
    default:
        return "\x95\x73\x96\xbe";  // 不明
    }
}

AnsiString TDBTvBroadcastItem::AreaName() const
{
    if (!DM)
        return AnsiString();
    const TDBTvLocalAreaItems* areas = DM->TvLocalAreaItems();
    const int index = areas->IndexOfAreaStr(AreaStr);
    return index == -1 ? AnsiString() : areas->Items(index)->Name;
}

TDBTvBroadcastItems::TDBTvBroadcastItems()
{
    DataSource = GetDataFolder() + "Pemvik.mdb";
    TableName = "TVChannel";
}

TDBListItem* TDBTvBroadcastItems::NewItem() const { return new TDBTvBroadcastItem; }

TDBTvBroadcastItem* TDBTvBroadcastItems::Items(int Index) const
{
    return static_cast<TDBTvBroadcastItem*>(TDBList::Items(Index));
}

TDBTvBroadcastItem* TDBTvBroadcastItems::Add(TDBTvBroadcastItem* Source)
{
    return static_cast<TDBTvBroadcastItem*>(TDBList::Add(Source));
}

TDBTvBroadcastItem* TDBTvBroadcastItems::AddNew() { return static_cast<TDBTvBroadcastItem*>(TDBList::AddNew()); }

int TDBTvBroadcastItems::IndexOfAreaStr(std::string_view AreaStr) const
{
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->AreaStr == AreaStr)
            return i;
    return -1;
}
