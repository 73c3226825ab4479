#include "exchange/JsonWriter.h"

#include "db/DBTvBroadcast.h"

#include <QByteArray>

#include <charconv>
#include <unordered_map>

namespace {

void appendKey(std::string_view Key, std::string& Out)
{
    Out += '"';
    Out += Key;
    Out += "\":";
}

void appendInt(std::string_view Key, std::int32_t Value, std::string& Out)
{
    Out += ',';
    appendKey(Key, Out);
    // Written in place: a text per number would cost an allocation for each.
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, Value).ptr;
    Out.append(digits, static_cast<std::size_t>(end - digits));
}

void appendBool(std::string_view Key, bool Value, std::string& Out)
{
    Out += ',';
    appendKey(Key, Out);
    Out += Value ? "true" : "false";
}

}  // namespace

// The export forms of the texts that many stations share (region names,
// genres), each converted once; a list of ever new texts stops being kept
// once it holds this many.
class TStationsJsonWriter::TSharedTexts {
public:
    const TExportText& Of(std::string_view Bytes)
    {
        const auto found = texts_.find(Bytes);
        if (found != texts_.end())
            return found->second;
        if (texts_.size() >= MaxKept) {
            last_ = ExportText(Bytes);
            return last_;
        }
        return texts_.emplace(std::string(Bytes), ExportText(Bytes)).first->second;
    }

private:
    static constexpr std::size_t MaxKept = 4096;
    struct THash {
        using is_transparent = void;
        std::size_t operator()(std::string_view Text) const { return std::hash<std::string_view>()(Text); }
    };
    std::unordered_map<std::string, TExportText, THash, std::equal_to<>> texts_;
    TExportText last_;
};

namespace {

// The text member, and its exact bytes when UTF-8 cannot carry them.
void appendText(std::string_view Key, std::string_view Bytes, const TExportText& text, std::string& Out)
{
    Out += ',';
    appendKey(Key, Out);
    AppendJsonString(text.Utf8, Out);
    if (!text.Exact) {
        Out += ",\"";
        Out += Key;
        Out += "Bytes\":\"";
        const QByteArray raw(Bytes.data(), static_cast<qsizetype>(Bytes.size()));
        const QByteArray encoded = raw.toBase64();
        Out.append(encoded.constData(), static_cast<std::size_t>(encoded.size()));
        Out += '"';
    }
}

}  // namespace

void AppendJsonString(std::string_view Text, std::string& Out)
{
    static constexpr char hex[] = "0123456789abcdef";
    Out += '"';
    for (char c : Text) {
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            Out += "\\\"";
            break;
        case '\\':
            Out += "\\\\";
            break;
        case '\n':
            Out += "\\n";
            break;
        case '\r':
            Out += "\\r";
            break;
        case '\t':
            Out += "\\t";
            break;
        default:
            if (u < 0x20) {
                Out += "\\u00";
                Out += hex[u >> 4];
                Out += hex[u & 0xf];
            } else {
                Out += c;
            }
        }
    }
    Out += '"';
}

TStationsJsonWriter::TStationsJsonWriter(std::string& Out, TJsonSpill Spill, std::size_t Stations)
    : out_(Out), spill_(std::move(Spill)), shared_(std::make_unique<TSharedTexts>())
{
    // Room for the whole document (or piece) at once: a station takes some
    // 330 bytes, and growing a text of many megabytes step by step copies it
    // each time. Room never written to costs no memory.
    Out.reserve(Out.size() + 64 + (spill_ ? 2 * JsonSpillBytes : Stations * 512));
    Out += "{\"format\":";
    AppendJsonString(kStationsFormatName, Out);
    Out += ",\"version\":" + std::to_string(kStationsFormatVersion) + ",\"stations\":[";
}

TStationsJsonWriter::~TStationsJsonWriter() = default;

void TStationsJsonWriter::Add(const TDBTvBroadcastItem& Station, std::string_view RegionName)
{
    const TDBTvBroadcastItem& s = Station;
    std::string& Out = out_;
    TSharedTexts& shared = *shared_;
    Out += first_ ? "\n{" : ",\n{";
    first_ = false;
    appendKey("kind", Out);
    AppendJsonString(KindName(s.ModeInt), Out);
    appendInt("mode", s.ModeInt, Out);
    appendText("region", s.AreaStr, shared.Of(s.AreaStr), Out);
    Out += ',';
    appendKey("regionName", Out);
    AppendJsonString(shared.Of(RegionName).Utf8, Out);
    appendText("name", s.Name, ExportText(s.Name), Out);
    appendInt("channel", s.ChannelNo, Out);
    appendInt("channelEx", s.ChannelEx, Out);
    appendBool("enabled", s.Enabled, Out);
    appendInt("pageNo", s.PageNo, Out);
    appendInt("extensionIndex", s.ExtensionIndex, Out);
    appendBool("extended", s.Extended, Out);
    appendInt("extendTime", s.ExtendTime, Out);
    appendBool("useTvGuide", s.UseTvGuide, Out);
    appendBool("useCsAnalog", s.UseCsAnalog, Out);
    appendBool("useCsDigital", s.UseCsDigital, Out);
    appendBool("useBsDigital", s.UseBsDigital, Out);
    appendBool("bsAnalog", s.BsAnalog, Out);
    appendInt("indexNo", s.IndexNo, Out);
    appendText("genre", s.GenreName, shared.Of(s.GenreName), Out);
    Out += '}';
    if (spill_ && Out.size() >= JsonSpillBytes)
        spill_(Out);
}

void TStationsJsonWriter::Finish()
{
    out_ += "\n]}\n";
    if (spill_)
        spill_(out_);
}

void WriteStationsJson(const std::vector<TStationEntry>& Stations, std::string& Out, const TJsonSpill& Spill)
{
    TStationsJsonWriter writer(Out, Spill, Stations.size());
    for (const TStationEntry& entry : Stations)
        writer.Add(*entry.Station, entry.RegionName);
    writer.Finish();
}
