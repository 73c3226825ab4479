/*
 * Describes an area record, a code with its display name, to the generic list code and binds its
 * list to the table. Channels refer to an area by AreaStr, and IndexOfAreaStr resolves that
 * reference with a linear scan.
 */
#include "db/DBTvLocalArea.h"

#include "db/FolderLib.h"

TDBTvLocalAreaItem::TDBTvLocalAreaItem() = default;

const TDBListParamItems* TDBTvLocalAreaItem::Params() const
{
    // AreaStr is the whole key, so Name can change without making it another area to the key
    // conditions.
    static const TDBListParamItems params{
        StringParam("AreaStr", &TDBTvLocalAreaItem::AreaStr, kkKey2, 8),
        StringParam("Name", &TDBTvLocalAreaItem::Name, kkNone, 64),
    };
    return &params;
}

void TDBTvLocalAreaItem::Assign(TPersistent* Source)
{
    // A null or foreign Source fails the cast and falls through to the base class.
    if (auto* area = dynamic_cast<TDBTvLocalAreaItem*>(Source)) {
        Name = area->Name;
        AreaStr = area->AreaStr;
        return;
    }
    TDBListItem::Assign(Source);
}

TDBTvLocalAreaItems::TDBTvLocalAreaItems()
{
    DataSource = GetDataFolder() + "Pemvik.mdb";
    TableName = "TVLocalArea";
}

TDBListItem* TDBTvLocalAreaItems::NewItem() const { return new TDBTvLocalAreaItem; }

TDBTvLocalAreaItem* TDBTvLocalAreaItems::Items(int Index) const
{
    return static_cast<TDBTvLocalAreaItem*>(TDBList::Items(Index));
}

TDBTvLocalAreaItem* TDBTvLocalAreaItems::Add(TDBTvLocalAreaItem* Source)
{
    return static_cast<TDBTvLocalAreaItem*>(TDBList::Add(Source));
}

TDBTvLocalAreaItem* TDBTvLocalAreaItems::AddNew() { return static_cast<TDBTvLocalAreaItem*>(TDBList::AddNew()); }

int TDBTvLocalAreaItems::IndexOfAreaStr(std::string_view AreaStr) const
{
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->AreaStr == AreaStr)
            return i;
    return -1;
}
