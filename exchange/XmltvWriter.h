#pragma once
// The stored stations as an XMLTV channel list, for recorders, media centres
// and guide grabbers:
//
//   <tv generator-info-name="Pemvik">
//     <channel id="27.013.terrestrial.pemvik">
//       <display-name lang="ja">ＮＨＫ総合</display-name>
//       <display-name>27</display-name>
//     </channel>
//   </tv>
//
// The id is built from the channel number (with the second number when it is
// above 0), the region code and the kind, so the same station keeps its id
// from one export to the next; a second station with the same parts gets
// ".2", ".3", ... added in list order. Names are UTF-8; bytes that are not
// code page 932, and characters XML cannot hold, show as U+FFFD.

#include "exchange/StationTable.h"

#include <string>
#include <vector>

void WriteStationsXmltv(const std::vector<TStationEntry>& Stations, std::string& Out);

// The id of one station before any ".2" is added.
std::string XmltvChannelId(const TDBTvBroadcastItem& Station);
