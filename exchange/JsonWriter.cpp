#include "exchange/JsonWriter.h"

#include "db/DBTvBroadcast.h"

#include <QByteArray>

#include <charconv>
#include <cstring>
#include <iterator>
#include <unordered_map>

namespace {

// The members of fixed length of one station (numbers, truth values and
// their keys) written on the stack and added to the document in one piece:
// one append per member costs more than the member itself.
class TFixedMembers {
public:
    // Member is the key with its punctuation: ",\"channel\":".
    void Int(std::string_view Member, std::int32_t Value)
    {
        raw(Member);
        end_ = std::to_chars(end_, std::end(buffer_), Value).ptr;
    }
    void Bool(std::string_view Member, bool Value)
    {
        raw(Member);
        raw(Value ? std::string_view("true") : std::string_view("false"));
    }
    void AddTo(std::string& Out) const { Out.append(buffer_, static_cast<std::size_t>(end_ - buffer_)); }

private:
    void raw(std::string_view Text)
    {
        std::memcpy(end_, Text.data(), Text.size());
        end_ += Text.size();
    }
    // Room for the one station's keys and numbers, with plenty to spare.
    char buffer_[512];
    char* end_ = buffer_;
};

// The member holding Bytes exactly, in base64, for a text UTF-8 cannot carry.
void appendBytesMember(std::string_view Key, std::string_view Bytes, std::string& Out)
{
    Out += ",\"";
    Out += Key;
    Out += "Bytes\":\"";
    const QByteArray raw(Bytes.data(), static_cast<qsizetype>(Bytes.size()));
    const QByteArray encoded = raw.toBase64();
    Out.append(encoded.constData(), static_cast<std::size_t>(encoded.size()));
    Out += '"';
}

}  // namespace

// The export forms of the texts that many stations share (region codes and
// names, genres), each converted and quoted once; a list of ever new texts
// stops being kept once it holds this many.
class TStationsJsonWriter::TSharedTexts {
public:
    struct TForm {
        std::string Json;  // the JSON string, quotes included
        bool Exact = true;
        // For a region code: the region name last given with it, and its form.
        std::string NameBytes;
        const TForm* Name = nullptr;
    };

    // The form of Bytes; good until the next call.
    TForm& Of(std::string_view Bytes)
    {
        const auto found = texts_.find(Bytes);
        if (found != texts_.end())
            return found->second;
        if (texts_.size() >= MaxKept) {
            last_ = formOf(Bytes);
            return last_;
        }
        return texts_.emplace(std::string(Bytes), formOf(Bytes)).first->second;
    }

    // The form of a region's Name, remembered with the form of its Code:
    // stations of one region come with the same name.
    const TForm& NameOf(TForm& Code, std::string_view Name)
    {
        if (Code.Name && Code.NameBytes == Name)
            return *Code.Name;
        // The form that is not kept is overwritten by the next one made.
        const bool kept = &Code != &last_;
        const TForm& form = Of(Name);
        if (kept && &form != &last_) {
            Code.NameBytes.assign(Name);
            Code.Name = &form;
        }
        return form;
    }

    // The form of a genre, the last one remembered: neighbouring stations
    // often share it.
    const TForm& GenreOf(std::string_view Bytes)
    {
        if (genre_ && genreBytes_ == Bytes)
            return *genre_;
        const TForm& form = Of(Bytes);
        genre_ = &form == &last_ ? nullptr : &form;
        genreBytes_.assign(Bytes);
        return form;
    }

private:
    static TForm formOf(std::string_view Bytes)
    {
        TForm form;
        std::string utf8;
        form.Exact = ExportTextTo(Bytes, utf8);
        AppendJsonString(utf8, form.Json);
        return form;
    }

    static constexpr std::size_t MaxKept = 4096;
    struct THash {
        using is_transparent = void;
        std::size_t operator()(std::string_view Text) const { return std::hash<std::string_view>()(Text); }
    };
    std::unordered_map<std::string, TForm, THash, std::equal_to<>> texts_;
    TForm last_;
    std::string genreBytes_;
    const TForm* genre_ = nullptr;
};

namespace {

// The text member (Json its value, quoted), and its exact bytes when UTF-8
// cannot carry them.
void appendText(std::string_view Key, std::string_view Bytes, std::string_view Json, bool Exact, std::string& Out)
{
    Out += ",\"";
    Out += Key;
    Out += "\":";
    Out += Json;
    if (!Exact)
        appendBytesMember(Key, Bytes, Out);
}

}  // namespace

void AppendJsonString(std::string_view Text, std::string& Out)
{
    static constexpr char hex[] = "0123456789abcdef";
    Out += '"';
    // Runs of bytes that need no escape go in whole.
    const char* run = Text.data();
    const char* const end = run + Text.size();
    for (const char* p = run; p < end; ++p) {
        const auto u = static_cast<unsigned char>(*p);
        if (u >= 0x20 && u != '"' && u != '\\')
            continue;
        Out.append(run, static_cast<std::size_t>(p - run));
        run = p + 1;
        switch (u) {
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
            Out += "\\u00";
            Out += hex[u >> 4];
            Out += hex[u & 0xf];
        }
    }
    Out.append(run, static_cast<std::size_t>(end - run));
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
    Out += first_ ? "\n{\"kind\":" : ",\n{\"kind\":";
    first_ = false;
    AppendJsonString(KindName(s.ModeInt), Out);
    TFixedMembers mode;
    mode.Int(",\"mode\":", s.ModeInt);
    mode.AddTo(Out);
    TSharedTexts::TForm& region = shared.Of(s.AreaStr);
    appendText("region", s.AreaStr, region.Json, region.Exact, Out);
    Out += ",\"regionName\":";
    Out += shared.NameOf(region, RegionName).Json;
    const bool exact = ExportTextTo(s.Name, text_);
    Out += ",\"name\":";
    AppendJsonString(text_, Out);
    if (!exact)
        appendBytesMember("name", s.Name, Out);
    TFixedMembers fixed;
    fixed.Int(",\"channel\":", s.ChannelNo);
    fixed.Int(",\"channelEx\":", s.ChannelEx);
    fixed.Bool(",\"enabled\":", s.Enabled);
    fixed.Int(",\"pageNo\":", s.PageNo);
    fixed.Int(",\"extensionIndex\":", s.ExtensionIndex);
    fixed.Bool(",\"extended\":", s.Extended);
    fixed.Int(",\"extendTime\":", s.ExtendTime);
    fixed.Bool(",\"useTvGuide\":", s.UseTvGuide);
    fixed.Bool(",\"useCsAnalog\":", s.UseCsAnalog);
    fixed.Bool(",\"useCsDigital\":", s.UseCsDigital);
    fixed.Bool(",\"useBsDigital\":", s.UseBsDigital);
    fixed.Bool(",\"bsAnalog\":", s.BsAnalog);
    fixed.Int(",\"indexNo\":", s.IndexNo);
    fixed.AddTo(Out);
    const TSharedTexts::TForm& genre = shared.GenreOf(s.GenreName);
    appendText("genre", s.GenreName, genre.Json, genre.Exact, Out);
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
