/*
 * Describes a channel record to the generic list code and binds its list to the table. Params()
 * links column names to members, which is what statement building and row reading work from, while
 * Assign copies the same members between records. The list class supplies new records through
 * NewItem and narrows the base list's results to the channel type. Area names are not stored here
 * but looked up in a separate area list by AreaStr.
 */
#include "db/DBTvBroadcast.h"

#include "db/BroadcastKind.h"
#include "db/DBTvLocalArea.h"
#include "db/FolderLib.h"

TDBTvBroadcastItem::TDBTvBroadcastItem() = default;

const TDBListParamItems* TDBTvBroadcastItem::Params() const
{
    using I = TDBTvBroadcastItem;
    // Built on the first call and shared afterwards, so its address also identifies the record
    // class when deletes are grouped. The order here is the column order of the inserts. A new
    // member needs an entry here and a line in Assign, or it is not stored or not copied.
    static const TDBListParamItems params{
        IntegerParam("ChannelNo", &I::ChannelNo, kkKey1),
        IntegerParam("ChannelEx", &I::ChannelEx, kkKey1),
        StringParam("Name", &I::Name, kkKey2, 64),
        BooleanParam("Enabled", &I::Enabled, kkNone),
        IntegerParam("PageNo", &I::PageNo, kkNone),
        IntegerParam("ModeInt", &I::ModeInt, kkNone),
        StringParam("AreaStr", &I::AreaStr, kkNone, 8),
        IntegerParam("ExtensionIndex", &I::ExtensionIndex, kkNone),
        BooleanParam("Extended", &I::Extended, kkNone),
        IntegerParam("ExtendTime", &I::ExtendTime, kkNone),
        BooleanParam("UseTvGuide", &I::UseTvGuide, kkNone),
        BooleanParam("UseCsAnalog", &I::UseCsAnalog, kkNone),
        BooleanParam("UseCsDigital", &I::UseCsDigital, kkNone),
        BooleanParam("UseBsDigital", &I::UseBsDigital, kkNone),
        BooleanParam("BsAnalog", &I::BsAnalog, kkNone),
        IntegerParam("IndexNo", &I::IndexNo, kkNone),
        StringParam("GenreName", &I::GenreName, kkNone, 32),
    };
    return &params;
}

void TDBTvBroadcastItem::Assign(TPersistent* Source)
{
    // Gives null for a null Source as well as for another class; both go to the base class.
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
    return KindColumnName(ModeInt);
}

AnsiString TDBTvBroadcastItem::AreaName(const TDBTvLocalAreaItems& Areas) const
{
    // The index is tested before use because an AreaStr without a matching area gives -1.
    const int index = Areas.IndexOfAreaStr(AreaStr);
    return index == -1 ? AnsiString() : Areas.Items(index)->Name;
}

TDBTvBroadcastItems::TDBTvBroadcastItems()
{
    DataSource = GetDataFolder() + "Pemvik.mdb";
    TableName = "TVChannel";
}

TDBListItem* TDBTvBroadcastItems::NewItem() const { return new TDBTvBroadcastItem; }

TDBTvBroadcastItem* TDBTvBroadcastItems::Items(int Index) const
{
    // The cast is unchecked, so the list must hold only records of the class NewItem creates.
    return static_cast<TDBTvBroadcastItem*>(TDBList::Items(Index));
}

TDBTvBroadcastItem* TDBTvBroadcastItems::Add(TDBTvBroadcastItem* Source)
{
    return static_cast<TDBTvBroadcastItem*>(TDBList::Add(Source));
}

TDBTvBroadcastItem* TDBTvBroadcastItems::AddNew() { return static_cast<TDBTvBroadcastItem*>(TDBList::AddNew()); }

int TDBTvBroadcastItems::IndexOfAreaStr(std::string_view AreaStr) const
{
    // AreaStr is no key here, so several channels can share one; the lowest index wins.
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->AreaStr == AreaStr)
            return i;
    return -1;
}
