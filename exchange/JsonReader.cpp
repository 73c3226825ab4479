/*
 * Turns the bytes of a JSON stations file into channel records, or into one error with a line and
 * a member path where these are known. ReadStationsJson lets Qt parse the bytes, checks the
 * top-level object, its format and its version, then reads each station through a StationParser of
 * its own. Qt's values carry no positions, so stationLines scans the raw bytes a second time to
 * find where the stations start. A single bad station empties the result, so a partial list is
 * never handed back.
 */
#include "exchange/JsonReader.h"

#include "db/BroadcastKind.h"
#include "db/DBTvBroadcast.h"
#include "exchange/JsonWriter.h"
#include "exchange/StationTable.h"
#include "platform/core/CodePage.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QString>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace {

// Counts from 1 by adding the line breaks before Offset; an Offset past the end gives the last
// line.
int lineAt(std::string_view Bytes, std::size_t Offset)
{
    int line = 1;
    for (std::size_t i = 0; i < Offset && i < Bytes.size(); ++i)
        line += Bytes[i] == '\n';
    return line;
}

// The line on which each object directly inside an array of the top-level
// object starts: the stations, in a file laid out as the export writes it or
// any other way. Strings are skipped so that braces in names do not count.
std::vector<int> stationLines(std::string_view Bytes)
{
    std::vector<int> lines;
    // The brackets open at this point, outermost first. "{[" means just inside an array of the
    // top-level object, so in {"stations":[{ the second brace is recorded, while an object nested
    // in a station finds "{[{" and is not.
    std::string containers;
    int line = 1;
    bool inString = false;
    bool escaped = false;
    for (char c : Bytes) {
        if (c == '\n')
            ++line;
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '{':
        case '[':
            if (c == '{' && containers == "{[")
                lines.push_back(line);
            containers += c;
            break;
        case '}':
        case ']':
            if (!containers.empty())
                containers.pop_back();
            break;
        default:
            break;
        }
    }
    return lines;
}

// Reads the members of one station object. A getter that meets a problem records it and returns 0,
// false or an empty text instead of stopping, so the values may be used only after `error` has
// been found empty.
class StationParser {
public:
    StationParser(const QJsonObject& Object, std::string Path, int Line)
        : object_(Object), path_(std::move(Path)), line_(Line)
    {
    }

    std::optional<TImportError> error;

    // An absent member takes Default, or is a Missing problem when there is none. A JSON null
    // counts as present and so is a WrongType.
    std::int32_t integer(const char* Key, std::optional<std::int32_t> Default)
    {
        const QJsonValue v = object_.value(QLatin1String(Key));
        if (v.isUndefined()) {
            if (!Default)
                fail(TImportProblem::Missing, Key, {});
            return Default.value_or(0);
        }
        if (!v.isDouble()) {
            fail(TImportProblem::WrongType, Key, "integer");
            return 0;
        }
        const double d = v.toDouble();
        // Tested before the cast, which is undefined for a double out of range. Every 32-bit
        // integer is exact in a double, so 5.0 passes as 5, while 5.5 and 2147483648 are refused.
        if (std::floor(d) != d || d < std::numeric_limits<std::int32_t>::min() ||
            d > std::numeric_limits<std::int32_t>::max()) {
            fail(TImportProblem::OutOfRange, Key, {});
            return 0;
        }
        return static_cast<std::int32_t>(d);
    }

    // Absent means false; a number or a text such as "true" is refused, not converted.
    bool boolean(const char* Key)
    {
        const QJsonValue v = object_.value(QLatin1String(Key));
        if (v.isUndefined())
            return false;
        if (!v.isBool()) {
            fail(TImportProblem::WrongType, Key, "true/false");
            return false;
        }
        return v.toBool();
    }

    // The stored bytes of a text: its "...Bytes" twin when present, else the
    // text in code page 932. Column: the table column that will hold it,
    // whose defined size the text must fit.
    AnsiString text(const char* Key, bool Needed, const char* Column)
    {
        const int size = columnSize(Column);
        // For "name" this is "nameBytes". When it is present the plain member is not looked at, so
        // Needed is met by either of the two.
        const std::string bytesKey = std::string(Key) + "Bytes";
        const QJsonValue raw = object_.value(QLatin1String(bytesKey.c_str()));
        if (!raw.isUndefined()) {
            if (!raw.isString()) {
                fail(TImportProblem::WrongType, bytesKey.c_str(), "text");
                return {};
            }
            // Strict decoding: a character outside the Base64 alphabet fails the member instead of
            // being skipped.
            const auto decoded = QByteArray::fromBase64Encoding(raw.toString().toLatin1(),
                                                                QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded) {
                fail(TImportProblem::BadBase64, bytesKey.c_str(), {});
                return {};
            }
            const std::string_view bytes(decoded.decoded.constData(), static_cast<std::size_t>(decoded.decoded.size()));
            if (bytes.find('\0') != std::string_view::npos) {
                fail(TImportProblem::HasNul, bytesKey.c_str(), {});
                return {};
            }
            if (cp932Characters(bytes) > size) {
                fail(TImportProblem::TooLong, bytesKey.c_str(), std::to_string(size));
                return {};
            }
            return AnsiString(bytes);
        }
        const QJsonValue v = object_.value(QLatin1String(Key));
        if (v.isUndefined()) {
            // Needed asks only that the member is there; an empty string is not Missing.
            if (Needed)
                fail(TImportProblem::Missing, Key, {});
            return {};
        }
        if (!v.isString()) {
            fail(TImportProblem::WrongType, Key, "text");
            return {};
        }
        const QString value = v.toString();
        // Checked on the text itself: on the way to UTF-8 a lone surrogate
        // would become "?", and a NUL would cut the name where it is shown.
        int characters = 0;
        for (qsizetype i = 0; i < value.size(); ++i) {
            const char16_t u = value.at(i).unicode();
            if (u == 0) {
                fail(TImportProblem::HasNul, Key, {});
                return {};
            }
            // A high and a low surrogate together count as one character, so "A" and one pair are
            // three units but two characters. A half without its partner falls to the next branch.
            if (QChar::isHighSurrogate(u) && i + 1 < value.size() && QChar::isLowSurrogate(value.at(i + 1).unicode())) {
                ++i;
            } else if (QChar::isSurrogate(u)) {
                fail(TImportProblem::LoneSurrogate, Key, {});
                return {};
            }
            ++characters;
        }
        // Counted in characters, as cp932Characters does for the bytes twin, so both forms meet
        // the same limit. It comes before the conversion, so a text that is both too long and not
        // convertible is told as too long.
        if (characters > size) {
            fail(TImportProblem::TooLong, Key, std::to_string(size));
            return {};
        }
        const QByteArray utf8 = value.toUtf8();
        auto cp932 = Utf8ToCp932(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
        if (!cp932) {
            fail(TImportProblem::NotCp932, Key, {});
            return {};
        }
        return std::move(*cp932);
    }

    // A "mode" number wins over "kind" and is taken without a lookup. Otherwise the kind must
    // match an ExportName exactly, letter case included, and gives that entry's ModeInt. With
    // neither, the error names "mode".
    std::int32_t mode()
    {
        if (object_.contains(QLatin1String("mode")))
            return integer("mode", std::nullopt);
        const QJsonValue kind = object_.value(QLatin1String("kind"));
        if (kind.isUndefined()) {
            fail(TImportProblem::Missing, "mode", {});
            return 0;
        }
        if (!kind.isString()) {
            fail(TImportProblem::WrongType, "kind", "text");
            return 0;
        }
        const QByteArray name = kind.toString().toUtf8();
        for (const TBroadcastKindInfo& k : BroadcastKinds())
            if (k.ExportName == std::string_view(name.constData(), static_cast<std::size_t>(name.size())))
                return k.ModeInt;
        fail(TImportProblem::UnknownKind, "kind", name.toStdString());
        return 0;
    }

private:
    // The defined size of a text column of the channel table, in characters.
    static int columnSize(const char* Column)
    {
        // The definitions are shared by every record of the class and outlive this one.
        static const TDBListParamItems* params = TDBTvBroadcastItem().Params();
        for (int i = 0; i < params->Count(); ++i)
            if (params->Items(i)->FieldName == Column)
                return params->Items(i)->Size;
        // With a size of 0, only an empty text would fit a column that is not found.
        return 0;
    }

    // Characters of code page 932 bytes: a lead byte and the byte after it are one.
    static int cp932Characters(std::string_view Bytes)
    {
        // The bytes 82 A0 41 count as two characters: 82 leads and takes A0 with it, 41 stands
        // alone. A lead byte at the very end has nothing to take and counts as one.
        int count = 0;
        for (std::size_t i = 0; i < Bytes.size(); ++i, ++count) {
            const auto b = static_cast<unsigned char>(Bytes[i]);
            if (((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) && i + 1 < Bytes.size())
                ++i;
        }
        return count;
    }

    // The member is named by its full path, such as "stations[3].channel".
    void fail(TImportProblem Problem, const char* Key, std::string Detail)
    {
        if (error)
            return;  // the first problem of a station is the one reported
        error = TImportError{Problem, line_, path_ + "." + Key, std::move(Detail)};
    }

    // Not a copy: the object must outlive the parser.
    const QJsonObject& object_;
    std::string path_;
    int line_;
};

}  // namespace

TStationsRead ReadStationsJson(std::string_view Bytes)
{
    TStationsRead out;
    QJsonParseError parseError;
    // fromRawData wraps the caller's bytes without copying them, so they must stay in place during
    // the parse.
    const QJsonDocument doc = QJsonDocument::fromJson(
        QByteArray::fromRawData(Bytes.data(), static_cast<qsizetype>(Bytes.size())), &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        out.Error = {TImportProblem::Syntax, lineAt(Bytes, static_cast<std::size_t>(parseError.offset)), {},
                     parseError.errorString().toStdString()};
        return out;
    }
    // For a document that is not an object this is an empty object, which the test below then
    // refuses.
    const QJsonObject top = doc.object();
    if (!doc.isObject() || top.value(QLatin1String("format")).toString() != QLatin1String(kStationsFormatName.data()) ||
        !top.value(QLatin1String("stations")).isArray()) {
        out.Error = {TImportProblem::NotStationsFile, 0, {}, {}};
        return out;
    }
    const QJsonValue version = top.value(QLatin1String("version"));
    // A version that is absent or not a number is compared as -1.
    if (version.toDouble(-1) != kStationsFormatVersion) {
        out.Error = {TImportProblem::Version, 0, "version", {}};
        return out;
    }
    const QJsonArray stations = top.value(QLatin1String("stations")).toArray();
    const std::vector<int> lines = stationLines(Bytes);
    // Line numbers only when every station was found as an object.
    const bool haveLines = lines.size() == static_cast<std::size_t>(stations.size());
    out.Stations.reserve(static_cast<std::size_t>(stations.size()));
    for (qsizetype i = 0; i < stations.size(); ++i) {
        const std::string path = "stations[" + std::to_string(i) + "]";
        const int line = haveLines ? lines[static_cast<std::size_t>(i)] : 0;
        const QJsonValue value = stations.at(i);
        if (!value.isObject()) {
            out.Stations.clear();
            out.Error = {TImportProblem::NotObject, line, path, {}};
            return out;
        }
        // Kept in a named variable because the parser refers to it.
        const QJsonObject object = value.toObject();
        StationParser p(object, path, line);
        auto s = std::make_unique<TDBTvBroadcastItem>();
        // The first problem is the one kept, so the order of these reads decides which is told: a
        // station without mode and name reports the mode. Only the mode or kind, the name and the
        // channel are required; the rest fall back to empty, false or 0, and channelEx to -1.
        s->ModeInt = p.mode();
        s->AreaStr = p.text("region", false, "AreaStr");
        s->Name = p.text("name", true, "Name");
        s->ChannelNo = p.integer("channel", std::nullopt);
        s->ChannelEx = p.integer("channelEx", -1);
        s->Enabled = p.boolean("enabled");
        s->PageNo = p.integer("pageNo", 0);
        s->ExtensionIndex = p.integer("extensionIndex", 0);
        s->Extended = p.boolean("extended");
        s->ExtendTime = p.integer("extendTime", 0);
        s->UseTvGuide = p.boolean("useTvGuide");
        s->UseCsAnalog = p.boolean("useCsAnalog");
        s->UseCsDigital = p.boolean("useCsDigital");
        s->UseBsDigital = p.boolean("useBsDigital");
        s->BsAnalog = p.boolean("bsAnalog");
        s->IndexNo = p.integer("indexNo", 0);
        s->GenreName = p.text("genre", false, "GenreName");
        if (p.error) {
            out.Stations.clear();
            out.Error = *p.error;
            return out;
        }
        out.Stations.push_back(std::move(s));
    }
    // Reached only when every station passed, an empty array included.
    out.Ok = true;
    return out;
}
