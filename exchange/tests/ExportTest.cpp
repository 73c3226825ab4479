// Export of the stored stations: names that could break a format come out as
// valid JSON, XMLTV and TSV, read back by real parsers, with the names intact.

#include "exchange/ExchangeRun.h"
#include "exchange/JsonWriter.h"
#include "exchange/StationTable.h"
#include "exchange/TsvWriter.h"
#include "exchange/XmltvWriter.h"
#include "exchange/tests/ExchangeTestSupport.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QXmlStreamReader>

#include <optional>
#include <set>

using namespace exchangetest;

namespace {

// One station name that is hard to write, with what each format should give back. Readers of the
// table take the most specific expectation first: Xml for XMLTV, then Utf8, and with neither they
// only look for the replacement character U+FFFD.
struct Hostile {
    const char* Label;
    std::string Bytes;                // as stored, code page 932 or not
    std::optional<std::string> Utf8;  // what a reader sees; none: only the exact bytes tell
    std::optional<std::string> Xml;   // when XML must show something else
    bool BytesToo = false;            // UTF-8 cannot give back the stored bytes
};

// The order of the list matters: the fixture derives channel, kind and region from a name's index,
// and the tests match output to names by position. Appending a row is harmless, but one put in the
// middle changes the kind and region of those after it.
const std::vector<Hostile>& hostileNames()
{
    // Literals are split after some hex escapes because such an escape takes every hex digit that
    // follows: "\x01d" would be one character, not a control byte and a letter. That row alone
    // sets Xml, since XML 1.0 cannot carry U+0001. The "empty" row holds an empty Utf8, not an
    // absent one, so its name is compared exactly.
    static const std::vector<Hostile> names = {
        {"quotes", "say \"hi\" and 'bye' \\ \\\"", "say \"hi\" and 'bye' \\ \\\"", {}},
        {"column names", "Name, ChannelNo, AreaStr", "Name, ChannelNo, AreaStr", {}},
        {"statement", "x\"); DELETE FROM TVChannel; --", "x\"); DELETE FROM TVChannel; --", {}},
        {"markup", "<channel id=\"1\">&amp;</display-name>", "<channel id=\"1\">&amp;</display-name>", {}},
        {"tab, line feed, control", "a\tb\nc\x01" "d", "a\tb\nc\x01" "d", "a\tb\nc\xEF\xBF\xBD" "d"},
        {"half-width katakana", "\xB6\xC0\xB6\xC5 \xC3\xDA\xCB\xDE", "\xEF\xBD\xB6\xEF\xBE\x80\xEF\xBD\xB6\xEF\xBE\x85 "
                                                                     "\xEF\xBE\x83\xEF\xBE\x9A\xEF\xBE\x8B\xEF\xBE\x9E", {}},
        {"full-width kanji", "\x82\x6D\x82\x67\x82\x6A\x91\x8D\x8D\x87",
         "\xEF\xBC\xAE\xEF\xBC\xA8\xEF\xBC\xAB\xE7\xB7\x8F\xE5\x90\x88", {}},
        {"cut lead byte", "NHK\x82", std::nullopt, {}, true},
        {"bytes no code page has", "\xFF\xFD\x80", std::nullopt, {}, true},
        // NEC's row 13 form of the sign; UTF-8 turns back into the JIS row 2 form.
        {"sign with a second form", "\x87\x90", "\xE2\x89\x92", {}, true},
        {"empty", "", "", {}},
    };
    return names;
}

const std::string kTokyo = "\x93\x8C\x8B\x9E";  // 東京

// Stores the hostile names through the real data module in a temporary folder, then collects them
// once for the tests.
class Export : public ::testing::Test {
protected:
    Export()
    {
        testsupport::ensureCoreApplication();
        // Created in the body, after folder_ is initialised, so the module finds the data folder
        // already pointing at the temporary directory.
        dm_ = std::make_unique<TDM>();
        addArea(*dm_, "013", kTokyo);
        // A region code and name with quotes in them, so that escaping is tested outside the
        // station name too.
        addArea(*dm_, "\"0\"", "\"quoted\" area");
        const auto& names = hostileNames();
        // Index 5, for example, becomes mode 5 (past the five named kinds), region 013 and channel
        // 6; index 9 becomes mode 3, region "0" with its quotes, and channel 10. The channel
        // numbers all differ, so no two stations share a key.
        for (std::size_t i = 0; i < names.size(); ++i)
            addStation(*dm_, {static_cast<int>(i % 6), i % 3 ? "013" : "\"0\"", names[i].Bytes, static_cast<int>(i) + 1},
                       static_cast<int>(i));
        stations_ = CollectStations(*dm_->TvBroadcastItems(), *dm_->TvLocalAreaItems());
    }

    // Declaration order is also lifetime order: members are destroyed in reverse, so the data
    // module goes before the folder setting is forgotten, and the directory goes last.
    testsupport::TempDir dir_;
    DataFolder folder_{dir_.path() / "data"};
    std::unique_ptr<TDM> dm_;
    std::vector<TStationEntry> stations_;
};

// Written in pieces (as the program writes a file), the document is the same
// text, and no piece holds much more than a spill's worth.
TEST_F(Export, JsonInPiecesIsTheWholeDocument)
{
    // Enough stations for several pieces.
    std::vector<TStationEntry> many;
    // Counts each station as 200 bytes, to reach roughly three spills of text. The loop ends only
    // because stations_ is not empty.
    while (many.size() * 200 < 3 * JsonSpillBytes)
        many.insert(many.end(), stations_.begin(), stations_.end());
    std::string whole;
    WriteStationsJson(many, whole);
    std::string joined, piece;
    int pieces = 0;
    // The callback has to empty the buffer it is given; otherwise text already joined would be
    // joined again with the next piece.
    WriteStationsJson(many, piece, [&](std::string& Out) {
        EXPECT_LT(Out.size(), JsonSpillBytes + 4096);
        joined += Out;
        Out.clear();
        ++pieces;
    });
    // The callback clears each piece, so an empty buffer here means the tail of the document was
    // handed over too, not left behind for the caller.
    EXPECT_TRUE(piece.empty());
    EXPECT_GE(pieces, 3);
    EXPECT_EQ(joined, whole);
}

// The program's export to a file reads the stations one by one and writes
// them as it goes; the document is the one the loaded list gives, hostile
// names, a region no area has and exact bytes included.
TEST_F(Export, JsonFileIsTheDocumentOfTheLoadedList)
{
    addStation(*dm_, {1, "999", "\x82\xA0 no region", 77}, 40);
    std::string expected;
    // Collected afresh, because stations_ was filled before the extra station was added.
    WriteStationsJson(CollectStations(*dm_->TvBroadcastItems(), *dm_->TvLocalAreaItems()), expected);
    const std::string file = (dir_.path() / "stations.json").string();
    ASSERT_EQ(RunExport(TExportFormat::Json, file), 0);
    EXPECT_EQ(testsupport::readFile(file), expected);
}

std::string bytesOf(const QString& Text)
{
    const QByteArray utf8 = Text.toUtf8();
    return std::string(utf8.constData(), static_cast<std::size_t>(utf8.size()));
}

// Relies on the stations coming out in the order they were added. The line count at the end is one
// line feed per station plus two for the closing lines, 13 for 11 names; a line feed inside a name
// must be escaped or it would raise the count.
TEST_F(Export, JsonParsesAndKeepsEveryNameExactly)
{
    std::string out;
    WriteStationsJson(stations_, out);
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(out), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString() << "\n" << out;
    EXPECT_EQ(doc.object().value(QStringLiteral("format")).toString(), QStringLiteral("pemvik-stations"));
    const QJsonArray stations = doc.object().value(QStringLiteral("stations")).toArray();
    const auto& names = hostileNames();
    // Stops the test on a wrong count, so that the loop does not index past the end of the array.
    ASSERT_EQ(stations.size(), static_cast<qsizetype>(names.size()));
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i].Label);
        const QJsonObject s = stations.at(static_cast<qsizetype>(i)).toObject();
        const QJsonValue raw = s.value(QStringLiteral("nameBytes"));
        if (names[i].Utf8)
            EXPECT_EQ(bytesOf(s.value(QStringLiteral("name")).toString()), *names[i].Utf8);
        else
            EXPECT_TRUE(s.value(QStringLiteral("name")).toString().contains(QChar(QChar::ReplacementCharacter)));
        // nameBytes carries the stored bytes in base64, and only when the name's UTF-8 cannot
        // restore them. The sign with a second form needs both checks: its name reads correctly,
        // yet only nameBytes gives back 87 90.
        if (names[i].BytesToo) {
            ASSERT_TRUE(raw.isString());
            EXPECT_EQ(QByteArray::fromBase64(raw.toString().toLatin1()).toStdString(), names[i].Bytes);
        } else {
            EXPECT_TRUE(raw.isUndefined());
        }
        EXPECT_EQ(s.value(QStringLiteral("channel")).toInt(), static_cast<int>(i) + 1);
        EXPECT_EQ(s.value(QStringLiteral("mode")).toInt(), static_cast<int>(i % 6));
        EXPECT_EQ(bytesOf(s.value(QStringLiteral("kind")).toString()), KindName(static_cast<int>(i % 6)));
        const bool tokyo = i % 3 != 0;
        EXPECT_EQ(bytesOf(s.value(QStringLiteral("region")).toString()), tokyo ? "013" : "\"0\"");
        EXPECT_EQ(bytesOf(s.value(QStringLiteral("regionName")).toString()),
                  tokyo ? "\xE6\x9D\xB1\xE4\xBA\xAC" : "\"quoted\" area");
    }
    // One station per line, so that an import error can name the line.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), static_cast<long>(names.size()) + 2);
}

TEST_F(Export, XmltvParsesWithOneChannelPerStationAndItsName)
{
    std::string out;
    WriteStationsXmltv(stations_, out);
    QXmlStreamReader xml(QByteArray::fromStdString(out));
    std::vector<std::string> ids;
    std::vector<std::string> names;
    std::string root;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        // The first start element met is the root.
        if (root.empty())
            root = xml.name().toString().toStdString();
        if (xml.name() == QStringLiteral("channel"))
            ids.push_back(xml.attributes().value(QStringLiteral("id")).toString().toStdString());
        // Only the Japanese display-name counts, which keeps one name per channel. readElementText
        // moves the reader on to the closing tag, so the loop continues from there.
        if (xml.name() == QStringLiteral("display-name") &&
            xml.attributes().value(QStringLiteral("lang")) == QStringLiteral("ja"))
            names.push_back(bytesOf(xml.readElementText()));
    }
    // Checked after the loop because atEnd() is also true once parsing fails; without this, broken
    // XML would just look like a shorter list.
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString() << "\n" << out;
    EXPECT_EQ(root, "tv");
    const auto& hostile = hostileNames();
    ASSERT_EQ(names.size(), hostile.size());
    ASSERT_EQ(ids.size(), hostile.size());
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size()) << "ids must be unique";
    for (std::size_t i = 0; i < hostile.size(); ++i) {
        SCOPED_TRACE(hostile[i].Label);
        // The control-character row is compared with Xml, the quotes row with Utf8, and the cut
        // lead byte only has to show U+FFFD.
        if (hostile[i].Xml)
            EXPECT_EQ(names[i], *hostile[i].Xml);
        else if (hostile[i].Utf8)
            EXPECT_EQ(names[i], *hostile[i].Utf8);
        else
            EXPECT_NE(names[i].find("\xEF\xBF\xBD"), std::string::npos) << names[i];
    }
}

TEST_F(Export, TsvHasOneLineOfFiveFieldsPerStation)
{
    std::string out;
    WriteStationsTsv(stations_, out);
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Takes only lines that end in a line feed. Afterwards start is just past the last one, which
    // equals the size only when nothing follows it.
    for (std::size_t nl; (nl = out.find('\n', start)) != std::string::npos; start = nl + 1)
        lines.push_back(out.substr(start, nl - start));
    EXPECT_EQ(start, out.size()) << "the last line ends with a line feed";
    const auto& hostile = hostileNames();
    // The header makes one more line than there are names; an unescaped line feed in a name would
    // add another.
    ASSERT_EQ(lines.size(), hostile.size() + 1);
    EXPECT_EQ(lines[0], "kind\tregion\tregion_name\tname\tchannel");
    for (std::size_t i = 0; i < hostile.size(); ++i) {
        SCOPED_TRACE(hostile[i].Label);
        std::vector<std::string> fields;
        std::size_t from = 0;
        for (std::size_t tab; (tab = lines[i + 1].find('\t', from)) != std::string::npos; from = tab + 1)
            fields.push_back(lines[i + 1].substr(from, tab - from));
        // The last field has no tab after it, so it is added here, even when empty. A raw tab in a
        // name would make six fields.
        fields.push_back(lines[i + 1].substr(from));
        ASSERT_EQ(fields.size(), 5u) << lines[i + 1];
        EXPECT_EQ(fields[4], std::to_string(i + 1));
        if (hostile[i].Utf8) {
            std::string unescaped;
            // Undoes the escapes in one pass from left to right, taking each backslash together
            // with the character after it. An escaped backslash followed by n therefore gives a
            // backslash and an n, not a line feed. A lone backslash at the end is kept.
            for (std::size_t k = 0; k < fields[3].size(); ++k) {
                if (fields[3][k] != '\\' || k + 1 == fields[3].size()) {
                    unescaped += fields[3][k];
                    continue;
                }
                const char e = fields[3][++k];
                unescaped += e == 't' ? '\t' : e == 'n' ? '\n' : e == 'r' ? '\r' : e;
            }
            EXPECT_EQ(unescaped, *hostile[i].Utf8);
        }
    }
}

struct IdCase {
    int Mode;
    std::string Area;
    int Channel;
    int ChannelEx;
    std::string Id;
};

TEST(XmltvChannelId, IsBuiltFromChannelRegionAndKind)
{
    // A ChannelEx of 2 gives "300-2", while 0 and -1 both leave the suffix out. An empty region
    // drops its part along with the dot. Other region bytes become an underscore and two hex
    // digits, taken from the stored code page 932 bytes: a space is _20, and 93 8C is _93_8C.
    const IdCase cases[] = {
        {0, "013", 27, -1, "27.013.terrestrial.pemvik"},
        {1, "", 101, -1, "101.bs.pemvik"},
        {2, "013", 300, 2, "300-2.013.cs.pemvik"},
        {0, "013", 27, 0, "27.013.terrestrial.pemvik"},
        {3, "a b", 5, -1, "5.a_20b.e2.pemvik"},
        {9, "\x93\x8C", 1, -1, "1._93_8C.other.pemvik"},
    };
    for (const IdCase& c : cases) {
        TDBTvBroadcastItem s;
        s.ModeInt = c.Mode;
        s.AreaStr = c.Area;
        s.ChannelNo = c.Channel;
        s.ChannelEx = c.ChannelEx;
        EXPECT_EQ(XmltvChannelId(s), c.Id);
    }
}

TEST(XmltvChannelId, SecondStationWithTheSameIdGetsANumber)
{
    TDBTvBroadcastItem a;
    a.ChannelNo = 27;
    a.ChannelEx = -1;
    a.AreaStr = "013";
    a.Name = "A";
    TDBTvBroadcastItem b;
    // Copies everything and then changes only the name, which is not part of the id, so the two
    // stations collide.
    b.Assign(&a);
    b.Name = "B";
    std::string out;
    // The first station is listed again as the third entry, so the numbering has to go on to 3.
    // The closing quote in each search keeps the plain id from matching a numbered one.
    WriteStationsXmltv({{&a, {}}, {&b, {}}, {&a, {}}}, out);
    EXPECT_NE(out.find("id=\"27.013.terrestrial.pemvik\""), std::string::npos) << out;
    EXPECT_NE(out.find("id=\"27.013.terrestrial.pemvik.2\""), std::string::npos) << out;
    EXPECT_NE(out.find("id=\"27.013.terrestrial.pemvik.3\""), std::string::npos) << out;
}

}  // namespace
