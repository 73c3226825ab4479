#include "cmdline/CommandLine.h"

#include "platform/core/MessageLanguage.h"
#include "retrieval/ListingHost.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

#include <filesystem>
#include <system_error>

#ifndef PEMVIK_VERSION
#define PEMVIK_VERSION "0"
#endif

namespace {

TCommandLine error(std::string Text)
{
    TCommandLine out;
    out.Action = TCommandAction::Error;
    out.Text = std::move(Text) +
               std::string(ByLanguage(" (pemvik --help で使い方を表示します)", " (pemvik --help shows the usage)"));
    return out;
}

std::string utf8(const QString& Text) { return Text.toUtf8().toStdString(); }

// A value from the command line as an error message shows it: control
// characters written as \xNN, so that the message stays one line.
std::string shown(const QString& Text)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (char c : utf8(Text)) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) {
            out += "\\x";
            out += hex[u >> 4];
            out += hex[u & 0xf];
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

std::string HelpText()
{
    if (MessagesInJapanese())
        return "使い方: pemvik [オプション]\n"
               "Pemvik テレビ番組表の受信設定: 地域を選び、受信できる放送局にチェックを付けます。\n"
               "\n"
               "オプション:\n"
               "  -h, --help                   この説明を表示して終了します\n"
               "  -v, --version                版を表示して終了します\n"
               "      --listing-host HOST[:PORT]\n"
               "                               放送局の一覧を HOST から取得します (PORT を省くと 80)。\n"
               "                               環境変数 PEMVIK_LISTING_HOST より優先します\n"
               "      --data-dir DIR           データベース Pemvik.mdb を XDG のデータフォルダではなく\n"
               "                               DIR の直下に置きます (なければ作ります)\n"
               "      --export FORMAT [FILE]   登録済みの放送局を json, tsv, xmltv のどれかの形式で FILE\n"
               "                               (省くと標準出力) に UTF-8 で書き出して終了します\n"
               "      --import FILE            JSON で書き出したファイルから、未登録の放送局を\n"
               "                               まとめて登録して終了します\n"
               "\n"
               "終了ステータス: 0 成功, 1 失敗, 2 コマンドラインの誤り\n";
    return "Usage: pemvik [OPTION]...\n"
           "Reception set-up of the Pemvik TV programme guide: pick your region and tick\n"
           "the stations you receive.\n"
           "\n"
           "Options:\n"
           "  -h, --help                   show this help and exit\n"
           "  -v, --version                show the version and exit\n"
           "      --listing-host HOST[:PORT]\n"
           "                               take the station lists from HOST (port 80 unless\n"
           "                               given); stronger than PEMVIK_LISTING_HOST\n"
           "      --data-dir DIR           keep the database Pemvik.mdb directly in DIR instead\n"
           "                               of the XDG data folder (made when missing)\n"
           "      --export FORMAT [FILE]   write the stored stations as json, tsv or xmltv in\n"
           "                               UTF-8 to FILE (standard output without FILE) and exit\n"
           "      --import FILE            store the stations of a JSON export that are not\n"
           "                               stored yet, in one go, and exit\n"
           "\n"
           "Exit status: 0 success, 1 failure, 2 bad command line.\n";
}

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
        bool valid = length > 0 && i + length <= n;
        for (std::size_t k = 1; valid && k < length; ++k) {
            const auto c = static_cast<unsigned char>(Bytes[i + k]);
            valid = (c & 0xC0) == 0x80;
            code = (code << 6) | (c & 0x3Fu);
        }
        // No overlong forms, no surrogates, nothing past U+10FFFF: such bytes
        // would not come back the same.
        static constexpr char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (valid && (code < least[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF))
            valid = false;
        if (!valid) {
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
        if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(Text.at(i + 1).unicode())) {
            code = QChar::surrogateToUcs4(u, Text.at(i + 1).unicode());
            ++i;
        } else if (u >= 0xDC80 && u <= 0xDCFF) {
            out += static_cast<char>(u - 0xDC00);  // a byte that was no UTF-8
            continue;
        } else if (QChar::isSurrogate(u)) {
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
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    const QCommandLineOption listingHost(QStringLiteral("listing-host"), QString(), QStringLiteral("HOST[:PORT]"));
    const QCommandLineOption dataDir(QStringLiteral("data-dir"), QString(), QStringLiteral("DIR"));
    const QCommandLineOption exportOption(QStringLiteral("export"), QString(), QStringLiteral("FORMAT"));
    const QCommandLineOption importOption(QStringLiteral("import"), QString(), QStringLiteral("FILE"));
    parser.addOptions({help, version, listingHost, dataDir, exportOption, importOption});

    if (!parser.parse(Arguments)) {
        if (!parser.unknownOptionNames().isEmpty()) {
            const QString name = parser.unknownOptionNames().first();
            return error(std::string(ByLanguage("不明なオプションです: ", "unknown option: ")) +
                         (name.size() == 1 ? "-" : "--") + shown(name));
        }
        // Qt's own words name the option that lacks its value.
        return error(std::string(ByLanguage("コマンドラインが正しくありません: ", "bad command line: ")) +
                     shown(parser.errorText()));
    }
    TCommandLine out;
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
            return error(std::string(ByLanguage("", "bad value for --listing-host: ")) + setting.Error);
        out.ListingHost = setting.Site;
    }
    if (parser.isSet(dataDir)) {
        const QString value = parser.value(dataDir);
        if (value.isEmpty())
            return error(std::string(ByLanguage("--data-dir のフォルダが空です", "--data-dir needs a folder")));
        // The folder's own bytes, made absolute without a round trip through text.
        std::string folder = EncodeArgument(value);
        if (folder.front() != '/') {
            std::error_code ec;
            std::string base = std::filesystem::current_path(ec).string();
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
        return error(std::string(ByLanguage("--export と --import は一緒に使えません",
                                            "--export and --import cannot be used together")));
    if (positional.size() > (exporting ? 1 : 0))
        return error(std::string(ByLanguage("余分な引数です: ", "unexpected argument: ")) +
                     shown(positional.at(exporting ? 1 : 0)));
    if (exporting) {
        const QString name = parser.value(exportOption);
        const auto format = ExportFormatFromName(utf8(name));
        if (!format)
            return error(std::string(ByLanguage("--export の形式が不明です: ", "unknown format for --export: ")) +
                         "\"" + shown(name) + "\"" + std::string(ByLanguage(" (json, tsv, xmltv のどれか)",
                                                                           " (expected json, tsv or xmltv)")));
        out.Action = TCommandAction::Export;
        out.Format = *format;
        if (!positional.isEmpty()) {
            if (positional.first().isEmpty())
                return error(std::string(ByLanguage("書き出し先のファイル名が空です", "the export file name is empty")));
            out.File = EncodeArgument(positional.first());
        }
    } else if (importing) {
        const QString file = parser.value(importOption);
        if (file.isEmpty())
            return error(std::string(ByLanguage("--import のファイル名が空です", "--import needs a file")));
        out.Action = TCommandAction::Import;
        out.File = EncodeArgument(file);
    }
    return out;
}
