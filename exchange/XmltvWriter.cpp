/*
 * Builds an XMLTV channel list in memory with QXmlStreamWriter and adds the finished document to
 * Out. Each station gets an id made from its numbers, region code and kind, told apart from equal
 * ones by a count kept for the document, and its name and channel number as two display names.
 */
#include "exchange/XmltvWriter.h"

#include "db/DBTvBroadcast.h"

#include <QByteArray>
#include <QString>
#include <QXmlStreamWriter>

#include <unordered_map>

namespace {

// XML 1.0 allows no control characters but tab, line feed and carriage return.
QString xmlText(std::string_view Bytes)
{
    QString text = QString::fromUtf8(ExportText(Bytes).Utf8);
    // Done after the conversion to UTF-16, one character for one, so the text keeps its length.
    for (QChar& c : text)
        if (c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r')
            c = QChar(QChar::ReplacementCharacter);
    return text;
}

}  // namespace

std::string XmltvChannelId(const TDBTvBroadcastItem& Station)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string id = std::to_string(Station.ChannelNo);
    // Channel 27 with second number 2 gives "27-2"; with 0 or -1 it gives plain "27".
    if (Station.ChannelEx > 0)
        id += "-" + std::to_string(Station.ChannelEx);
    if (!Station.AreaStr.empty()) {
        // Region codes are short ASCII; anything else is written as _XX so
        // that the id stays one plain word.
        id += '.';
        // The underscore is itself escaped, as _5F, so two different codes cannot end up as the
        // same text: "a b" gives "a_20b", while "a_20b" gives "a_5F20b".
        for (char c : Station.AreaStr) {
            const auto u = static_cast<unsigned char>(c);
            if ((u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '-') {
                id += c;
            } else {
                id += '_';
                id += hex[u >> 4];
                id += hex[u & 0xf];
            }
        }
    }
    id += '.';
    id += KindName(Station.ModeInt);
    id += ".pemvik";
    return id;
}

void WriteStationsXmltv(const std::vector<TStationEntry>& Stations, std::string& Out)
{
    QByteArray buffer;
    QXmlStreamWriter xml(&buffer);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(2);
    xml.writeStartDocument();
    xml.writeDTD(QStringLiteral("<!DOCTYPE tv SYSTEM \"xmltv.dtd\">"));
    xml.writeStartElement(QStringLiteral("tv"));
    xml.writeAttribute(QStringLiteral("generator-info-name"), QStringLiteral("Pemvik"));
    std::unordered_map<std::string, int> used;
    for (const TStationEntry& entry : Stations) {
        const TDBTvBroadcastItem& s = *entry.Station;
        std::string id = XmltvChannelId(s);
        // A new id starts at 0 in the map, so its first station counts 1 and keeps the plain id;
        // the third gets ".3".
        const int seen = ++used[id];
        if (seen > 1)
            id += "." + std::to_string(seen);
        xml.writeStartElement(QStringLiteral("channel"));
        xml.writeAttribute(QStringLiteral("id"), QString::fromStdString(id));
        xml.writeStartElement(QStringLiteral("display-name"));
        xml.writeAttribute(QStringLiteral("lang"), QStringLiteral("ja"));
        xml.writeCharacters(xmlText(s.Name));
        xml.writeEndElement();
        xml.writeTextElement(QStringLiteral("display-name"), QString::number(s.ChannelNo));
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    Out.append(buffer.constData(), static_cast<std::size_t>(buffer.size()));
}
