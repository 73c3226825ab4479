#pragma once
// Broadcast channels (stations) and their list, table "TVChannel".

#include "db/DBList.h"

#include <cstdint>

class TDBTvLocalAreaItems;

// One channel; identified by ChannelNo, ChannelEx and Name together.
class TDBTvBroadcastItem : public TDBListItem {
public:
    TDBTvBroadcastItem();

    AnsiString Name;
    std::int32_t ChannelNo = 0;
    bool Enabled = false;
    std::int32_t PageNo = 0;   // zero-based page of the listing site
    std::int32_t ModeInt = 0;  // the broadcast kind (db/BroadcastKind.h)
    AnsiString AreaStr;
    std::int32_t ExtensionIndex = 0;
    bool Extended = false;
    std::int32_t ExtendTime = 0;
    std::int32_t ChannelEx = 0;  // second channel number; -1 from the retrievers
    bool UseTvGuide = false;
    bool UseCsAnalog = false;
    bool UseCsDigital = false;
    bool UseBsDigital = false;
    bool BsAnalog = false;
    std::int32_t IndexNo = 0;
    AnsiString GenreName;

    // The table's columns, shared by every record of the class.
    const TDBListParamItems* Params() const override;

    // Copies every value from a TDBTvBroadcastItem; any other record copies nothing.
    void Assign(TPersistent* Source) override;

    // The kind column's name of ModeInt (code page 932).
    AnsiString ModeName() const;
    // Name of the first area of Areas with this AreaStr; empty when none.
    AnsiString AreaName(const TDBTvLocalAreaItems& Areas) const;
};

class TDBTvBroadcastItems : public TDBList {
public:
    // Table "TVChannel" in the data folder's "Pemvik.mdb".
    TDBTvBroadcastItems();

    TDBListItem* NewItem() const override;

    TDBTvBroadcastItem* Items(int Index) const;
    TDBTvBroadcastItem* Add(TDBTvBroadcastItem* Source);
    TDBTvBroadcastItem* AddNew();
    // Index of the first channel whose AreaStr equals AreaStr byte for byte; -1 when none.
    int IndexOfAreaStr(std::string_view AreaStr) const;
};
