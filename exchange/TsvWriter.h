#pragma once
// The stored stations as tab-separated text for spreadsheets and scripts: a
// header line "kind region region_name name channel", then one line per
// station. Inside a field a backslash, tab, line feed and carriage return are
// written \\, \t, \n and \r. Texts are UTF-8; bytes that are not code page
// 932 show as U+FFFD (only the JSON export keeps them exactly).

#include "exchange/StationTable.h"

#include <string>
#include <vector>

void WriteStationsTsv(const std::vector<TStationEntry>& Stations, std::string& Out);
