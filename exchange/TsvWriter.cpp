/*
 * Turns collected stations into tab-separated text added to Out, one row for each after a header
 * row. Stored texts go through ExportText for UTF-8 and then through the escaper, so that none can
 * bring a tab or line end of its own into the row.
 */
#include "exchange/TsvWriter.h"

#include "db/DBTvBroadcast.h"

namespace {

void appendField(std::string_view Text, std::string& Out)
{
    for (char c : Text) {
        switch (c) {
        // Doubled so that a stored backslash followed by "t" stays different from an escaped tab.
        case '\\':
            Out += "\\\\";
            break;
        case '\t':
            Out += "\\t";
            break;
        case '\n':
            Out += "\\n";
            break;
        case '\r':
            Out += "\\r";
            break;
        default:
            Out += c;
        }
    }
}

}  // namespace

void WriteStationsTsv(const std::vector<TStationEntry>& Stations, std::string& Out)
{
    Out += "kind\tregion\tregion_name\tname\tchannel\n";
    for (const TStationEntry& entry : Stations) {
        const TDBTvBroadcastItem& s = *entry.Station;
        Out += KindName(s.ModeInt);
        Out += '\t';
        appendField(ExportText(s.AreaStr).Utf8, Out);
        Out += '\t';
        appendField(ExportText(entry.RegionName).Utf8, Out);
        Out += '\t';
        appendField(ExportText(s.Name).Utf8, Out);
        Out += '\t';
        Out += std::to_string(s.ChannelNo);
        Out += '\n';
    }
}
