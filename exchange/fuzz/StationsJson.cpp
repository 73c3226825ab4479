// Any bytes as an import file: reading must refuse or accept without failing,
// an accepted file gives records that write back as a file that reads again
// to the same records, and a refusal always says where.
#include "db/DBTvBroadcast.h"
#include "exchange/JsonReader.h"
#include "exchange/JsonWriter.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const TStationsRead read = ReadStationsJson(text);
    if (!read.Ok) {
        if (DescribeImportError(read.Error).empty())
            std::abort();
        return 0;
    }
    std::vector<TStationEntry> entries;
    for (const auto& s : read.Stations)
        entries.push_back({s.get(), {}});
    std::string written;
    WriteStationsJson(entries, written);
    const TStationsRead again = ReadStationsJson(written);
    if (!again.Ok || again.Stations.size() != read.Stations.size())
        std::abort();
    for (std::size_t i = 0; i < read.Stations.size(); ++i) {
        const TDBTvBroadcastItem& a = *read.Stations[i];
        const TDBTvBroadcastItem& b = *again.Stations[i];
        if (a.Name != b.Name || a.AreaStr != b.AreaStr || a.GenreName != b.GenreName || a.ChannelNo != b.ChannelNo ||
            a.ChannelEx != b.ChannelEx || a.ModeInt != b.ModeInt || a.Enabled != b.Enabled)
            std::abort();
    }
    return 0;
}
