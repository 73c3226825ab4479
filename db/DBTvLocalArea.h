#pragma once
// Broadcast areas and their list, table "TVLocalArea".

#include "db/DBList.h"

// One broadcast area; identified by AreaStr alone.
class TDBTvLocalAreaItem : public TDBListItem {
public:
    TDBTvLocalAreaItem();

    AnsiString Name;     // display name
    AnsiString AreaStr;  // the area code the listing site uses

    // The table's columns, shared by every record of the class.
    const TDBListParamItems* Params() const override;

    // Copies every value from a TDBTvLocalAreaItem; any other record copies nothing.
    void Assign(TPersistent* Source) override;
};

class TDBTvLocalAreaItems : public TDBList {
public:
    // Table "TVLocalArea" in the data folder's "Pemvik.mdb".
    TDBTvLocalAreaItems();

    TDBListItem* NewItem() const override;

    TDBTvLocalAreaItem* Items(int Index) const;
    TDBTvLocalAreaItem* Add(TDBTvLocalAreaItem* Source);
    TDBTvLocalAreaItem* AddNew();
    // Index of the first record whose AreaStr equals AreaStr byte for byte; -1 when none.
    int IndexOfAreaStr(std::string_view AreaStr) const;
};
