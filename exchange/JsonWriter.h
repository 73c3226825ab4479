#pragma once
// The stored stations as a JSON document, the one export format that can be
// read back (JsonReader.h): every stored field of every station, one station
// per line, so that an error in a file edited by hand can be named by line.
//
//   {"format":"pemvik-stations","version":1,"stations":[
//   {"kind":"terrestrial","mode":0,"region":"013","regionName":"東京",...},
//   ...
//   ]}
//
// Texts are UTF-8. A stored text that is not code page 932 (or would not come
// back as the same bytes) also gets a member named after it plus "Bytes"
// ("nameBytes", "regionBytes", "genreBytes") holding the exact stored bytes
// in base64; its plain member then shows U+FFFD for the unreadable bytes.

#include "exchange/StationTable.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::string_view kStationsFormatName = "pemvik-stations";
inline constexpr int kStationsFormatVersion = 1;

// Takes a written piece of the document and empties Out.
using TJsonSpill = std::function<void(std::string& Out)>;

// Appends the document to Out (UTF-8). With Spill, Out goes to Spill each
// time it holds JsonSpillBytes or more and at the end, so that a long
// document never stands whole in memory; the pieces joined are the document.
void WriteStationsJson(const std::vector<TStationEntry>& Stations, std::string& Out,
                       const TJsonSpill& Spill = {});
inline constexpr std::size_t JsonSpillBytes = 1u << 20;

class TDBTvBroadcastItem;

// The same document for stations read one at a time: the constructor writes
// the head, Add one station (with its region's name, code page 932), Finish
// the end; Out and Spill as above. Stations says how many are coming when
// known, for the room kept in Out.
class TStationsJsonWriter {
public:
    TStationsJsonWriter(std::string& Out, TJsonSpill Spill, std::size_t Stations = 0);
    ~TStationsJsonWriter();
    TStationsJsonWriter(const TStationsJsonWriter&) = delete;
    TStationsJsonWriter& operator=(const TStationsJsonWriter&) = delete;

    void Add(const TDBTvBroadcastItem& Station, std::string_view RegionName);
    void Finish();

private:
    class TSharedTexts;
    std::string& out_;
    TJsonSpill spill_;
    std::unique_ptr<TSharedTexts> shared_;
    std::string text_;  // a station's name in UTF-8, its room kept from one to the next
    bool first_ = true;
};

// Appends Text as a JSON string, quotes included; Text must be UTF-8.
void AppendJsonString(std::string_view Text, std::string& Out);
