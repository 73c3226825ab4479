/*
 * Turns the arguments of main() into a TCommandLine in two stages. CommandLineArguments() decodes
 * the raw bytes into Qt strings without losing those that are not UTF-8, and ParseCommandLine()
 * checks the options and fills the result, or returns at the first fault with a message. Paths go
 * back to bytes through EncodeArgument(), the inverse of DecodeArgument(), so the two must keep
 * the same escape range.
 */
#include "cmdline/CommandLine.h"

#include "messages/CommandLineMessages.h"
#include "retrieval/ListingHost.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

#include <filesystem>
#include <system_error>

#ifndef PEMVIK_VERSION
#define PEMVIK_VERSION "0"
#endif

namespace {

// Starts from a fresh result, so no option read before the fault reaches the caller.
TCommandLine error(TUsageFault Fault, std::string_view Fact = {})
{
    TCommandLine out;
    out.Action = TCommandAction::Error;
    out.Text = UsageErrorText(Fault, Fact);
    return out;
}

// For messages and format names. Paths use EncodeArgument instead, because toUtf8 does not turn a
// lone surrogate back into its byte.
std::string utf8(const QString& Text) { return Text.toUtf8().toStdString(); }

}  // namespace

// Reads one UTF-8 sequence at a time: E4 BF 9D becomes U+4FDD. A byte that starts no valid
// sequence becomes a lone low surrogate, so FF becomes U+DCFF.
QString DecodeArgument(std::string_view Bytes)
{
    QString out;
    out.reserve(static_cast<qsizetype>(Bytes.size()));
    const std::size_t n = Bytes.size();
    std::size_t i = 0;
    while (i < n) {
        const auto b = static_cast<unsigned char>(Bytes[i]);
        char32_t code = 0;
        std::size_t length = 0;
        // The lead byte gives the length and the first bits. 80..C1 and F5..FF match no branch and
        // keep length 0, which counts as invalid.
        if (b < 0x80) {
            code = b;
            length = 1;
        } else if (b >= 0xC2 && b <= 0xDF) {
            code = b & 0x1Fu;
            length = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            code = b & 0x0Fu;
            length = 3;
        } else if (b >= 0xF0 && b <= 0xF4) {
            code = b & 0x07u;
            length = 4;
        }
        // The length is checked against the end first, so a sequence cut off at the end of the
        // argument is never read past it.
        bool valid = length > 0 && i + length <= n;
        for (std::size_t k = 1; valid && k < length; ++k) {
            const auto c = static_cast<unsigned char>(Bytes[i + k]);
            valid = (c & 0xC0) == 0x80;
            code = (code << 6) | (c & 0x3Fu);
        }
        // No overlong forms, no surrogates, nothing past U+10FFFF: such bytes
        // would not come back the same.
        static constexpr char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        // least is indexed by length. E0 80 80 gives 0, below 0x800, and ED A0 80 gives U+D800;
        // both are refused.
        if (valid && (code < least[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF))
            valid = false;
        if (!valid) {
            // Only one byte is consumed, so the next is tried afresh: C3 41 gives U+DCC3 and then
            // "A". ASCII is always valid, so b is at least 0x80 here and the result stays within
            // U+DC80..U+DCFF.
            out += QChar(static_cast<char16_t>(0xDC00 + b));
            ++i;
            continue;
        }
        if (code >= 0x10000) {
            out += QChar(QChar::highSurrogate(code));
            out += QChar(QChar::lowSurrogate(code));
        } else {
            out += QChar(static_cast<char16_t>(code));
        }
        i += length;
    }
    return out;
}

std::string EncodeArgument(const QString& Text)
{
    std::string out;
    const qsizetype n = Text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = Text.at(i).unicode();
        char32_t code = u;
        // Pairs must be tested before the escape range, because the second half of a real pair can
        // lie in it: U+1F480 is D83D DC80.
        if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(Text.at(i + 1).unicode())) {
            code = QChar::surrogateToUcs4(u, Text.at(i + 1).unicode());
            ++i;
        } else if (u >= 0xDC80 && u <= 0xDCFF) {
            out += static_cast<char>(u - 0xDC00);  // a byte that was no UTF-8
            continue;
        } else if (QChar::isSurrogate(u)) {
            // DecodeArgument makes no such surrogate; in a string from elsewhere it becomes the
            // replacement character.
            code = 0xFFFD;
        }
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return out;
}

QStringList CommandLineArguments(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << DecodeArgument(argv[i]);
    return arguments;
}

TCommandLine ParseCommandLine(const QStringList& Arguments)
{
    QCommandLineParser parser;
    // Lets options follow a file name, as in "out.xml --export xmltv".
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    const QCommandLineOption listingHost(QStringLiteral("listing-host"), QString(), QStringLiteral("HOST[:PORT]"));
    const QCommandLineOption dataDir(QStringLiteral("data-dir"), QString(), QStringLiteral("DIR"));
    const QCommandLineOption exportOption(QStringLiteral("export"), QString(), QStringLiteral("FORMAT"));
    const QCommandLineOption importOption(QStringLiteral("import"), QString(), QStringLiteral("FILE"));
    parser.addOptions({help, version, listingHost, dataDir, exportOption, importOption});

    // parse() returns failure to the caller, where process() would print and exit, and it works
    // without an application object.
    if (!parser.parse(Arguments)) {
        if (!parser.unknownOptionNames().isEmpty()) {
            // Qt gives the name without dashes; one letter gets "-", a longer name "--".
            const QString name = parser.unknownOptionNames().first();
            return error(TUsageFault::UnknownOption, (name.size() == 1 ? "-" : "--") + utf8(name));
        }
        // Qt's own words name the option that lacks its value.
        return error(TUsageFault::BadCommandLine, utf8(parser.errorText()));
    }
    TCommandLine out;
    // Tested before any value is checked, so "--export csv -h" shows the help although csv is no
    // format. An unknown option has already been refused above.
    if (parser.isSet(help)) {
        out.Action = TCommandAction::Help;
        out.Text = HelpText();
        return out;
    }
    if (parser.isSet(version)) {
        out.Action = TCommandAction::Version;
        out.Text = "pemvik " PEMVIK_VERSION;
        return out;
    }

    if (parser.isSet(listingHost)) {
        // The same rule, and the same words, as for the environment variable.
        const QByteArray value = parser.value(listingHost).toUtf8();
        const THostSetting setting =
            ParseHostSetting(std::string_view(value.constData(), static_cast<std::size_t>(value.size())), "--listing-host");
        if (!setting.Ok())
            return error(TUsageFault::BadListingHost, setting.Error);
        out.ListingHost = setting.Site;
    }
    if (parser.isSet(dataDir)) {
        const QString value = parser.value(dataDir);
        // Must come before front() below, which needs at least one character.
        if (value.isEmpty())
            return error(TUsageFault::EmptyDataDir);
        // The folder's own bytes, made absolute without a round trip through text.
        std::string folder = EncodeArgument(value);
        if (folder.front() != '/') {
            std::error_code ec;
            std::string base = std::filesystem::current_path(ec).string();
            // In /home/u, "some/where" becomes /home/u/some/where. A base of "/" already ends in a
            // slash and gets no second one.
            if (base.empty() || base.back() != '/')
                base += '/';
            folder = base + folder;
        }
        out.DataDir = std::move(folder);
    }

    const QStringList positional = parser.positionalArguments();
    const bool exporting = parser.isSet(exportOption);
    const bool importing = parser.isSet(importOption);
    if (exporting && importing)
        return error(TUsageFault::ExportWithImport);
    // An export may have one file name, everything else none. The index names the first argument
    // too many: "--export json a b" reports b, a lone "a.json" reports a.json.
    if (positional.size() > (exporting ? 1 : 0))
        return error(TUsageFault::ExtraArgument, utf8(positional.at(exporting ? 1 : 0)));
    if (exporting) {
        const QString name = parser.value(exportOption);
        const auto format = ExportFormatFromName(utf8(name));
        if (!format)
            return error(TUsageFault::UnknownFormat, utf8(name));
        out.Action = TCommandAction::Export;
        out.Format = *format;
        // Without a name File stays empty, which means standard output; an empty name given
        // explicitly is refused so that it is not taken for that.
        if (!positional.isEmpty()) {
            if (positional.first().isEmpty())
                return error(TUsageFault::EmptyExportFile);
            out.File = EncodeArgument(positional.first());
        }
    } else if (importing) {
        const QString file = parser.value(importOption);
        if (file.isEmpty())
            return error(TUsageFault::EmptyImportFile);
        out.Action = TCommandAction::Import;
        out.File = EncodeArgument(file);
    }
    // Without export or import the action is still Window, and a host or data folder read above
    // goes with it.
    return out;
}
