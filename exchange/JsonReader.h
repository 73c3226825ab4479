#pragma once
// Reads a JSON export (JsonWriter.h) back into station records. The whole
// file is checked before anything is returned, so a file with one bad station
// gives no stations at all.
//
// Needed in each station: "name", "channel", and "mode" (or, in a file
// written by hand, "kind"). The other members default to an empty text,
// false, 0, and -1 for "channelEx". "regionName" is for readers only and is
// not read back; a "...Bytes" member, when present, gives the exact stored
// bytes of its text and wins over the text.

#include "messages/ExchangeMessages.h"
#include "platform/core/AnsiStrings.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TDBTvBroadcastItem;

struct TStationsRead {
    std::vector<std::unique_ptr<TDBTvBroadcastItem>> Stations;
    bool Ok = false;
    TImportError Error;  // when !Ok
};

TStationsRead ReadStationsJson(std::string_view Bytes);
