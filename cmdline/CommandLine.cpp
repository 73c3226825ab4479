#include "cmdline/CommandLine.h"

#include "messages/CommandLineMessages.h"
#include "retrieval/ListingHost.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>

#ifndef PEMVIK_VERSION
#define PEMVIK_VERSION "0"
#endif

namespace {

TCommandLine error(TUsageFault Fault, std::string_view Fact = {})
{
    TCommandLine out;
    out.Action = TCommandAction::Error;
    out.Text = UsageErrorText(Fault, Fact);
    return out;
}

std::string utf8(const QString& Text) { return Text.toUtf8().toStdString(); }

}  // namespace

QStringList CommandLineArguments(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QFile::decodeName(argv[i]);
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
            return error(TUsageFault::UnknownOption, (name.size() == 1 ? "-" : "--") + utf8(name));
        }
        // Qt's own words name the option that lacks its value.
        return error(TUsageFault::BadCommandLine, utf8(parser.errorText()));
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
            return error(TUsageFault::BadListingHost, setting.Error);
        out.ListingHost = setting.Site;
    }
    if (parser.isSet(dataDir)) {
        const QString value = parser.value(dataDir);
        if (value.isEmpty())
            return error(TUsageFault::EmptyDataDir);
        out.DataDir = QFile::encodeName(QFileInfo(value).absoluteFilePath()).toStdString();
    }

    const QStringList positional = parser.positionalArguments();
    const bool exporting = parser.isSet(exportOption);
    const bool importing = parser.isSet(importOption);
    if (exporting && importing)
        return error(TUsageFault::ExportWithImport);
    if (positional.size() > (exporting ? 1 : 0))
        return error(TUsageFault::ExtraArgument, utf8(positional.at(exporting ? 1 : 0)));
    if (exporting) {
        const QString name = parser.value(exportOption);
        const auto format = ExportFormatFromName(utf8(name));
        if (!format)
            return error(TUsageFault::UnknownFormat, utf8(name));
        out.Action = TCommandAction::Export;
        out.Format = *format;
        if (!positional.isEmpty()) {
            if (positional.first().isEmpty())
                return error(TUsageFault::EmptyExportFile);
            out.File = QFile::encodeName(positional.first()).toStdString();
        }
    } else if (importing) {
        const QString file = parser.value(importOption);
        if (file.isEmpty())
            return error(TUsageFault::EmptyImportFile);
        out.Action = TCommandAction::Import;
        out.File = QFile::encodeName(file).toStdString();
    }
    return out;
}
