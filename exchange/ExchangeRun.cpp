#include "exchange/ExchangeRun.h"

#include "db/DBTvBroadcast.h"
#include "db/DBTvLocalArea.h"
#include "db/DMUnit.h"
#include "exchange/JsonReader.h"
#include "exchange/JsonWriter.h"
#include "exchange/StationImport.h"
#include "exchange/StationTable.h"
#include "exchange/TsvWriter.h"
#include "exchange/XmltvWriter.h"
#include "messages/ExchangeMessages.h"

#include <QFile>
#include <QSaveFile>
#include <QString>

#include <cstdio>
#include <exception>

namespace {

void printLine(std::FILE* To, std::string_view Text)
{
    std::fwrite(Text.data(), 1, Text.size(), To);
    std::fputc('\n', To);
    std::fflush(To);
}

int fail(std::string_view Text)
{
    printLine(stderr, std::string("pemvik: ") + std::string(Text));
    return 1;
}

int fail(TExchangeFault Fault, std::string File, std::string Detail)
{
    return fail(ExchangeErrorText({Fault, std::move(File), std::move(Detail)}));
}

QString fileName(const std::string& File) { return QString::fromLocal8Bit(File.data(), static_cast<qsizetype>(File.size())); }

}  // namespace

std::optional<TExportFormat> ExportFormatFromName(std::string_view Name)
{
    std::string lower;
    for (char c : Name)
        lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (lower == "json")
        return TExportFormat::Json;
    if (lower == "tsv")
        return TExportFormat::Tsv;
    if (lower == "xmltv")
        return TExportFormat::Xmltv;
    return std::nullopt;
}

int RunExport(TExportFormat Format, const std::string& File)
{
    std::string out;
    try {
        TDM dm;
        const std::vector<TStationEntry> stations = CollectStations(*dm.TvBroadcastItems(), *dm.TvLocalAreaItems());
        switch (Format) {
        case TExportFormat::Json:
            WriteStationsJson(stations, out);
            break;
        case TExportFormat::Tsv:
            WriteStationsTsv(stations, out);
            break;
        case TExportFormat::Xmltv:
            WriteStationsXmltv(stations, out);
            break;
        }
    } catch (const std::exception& error) {
        return fail(TExchangeFault::ReadStored, {}, error.what());
    }

    if (File.empty()) {
        const bool written = std::fwrite(out.data(), 1, out.size(), stdout) == out.size();
        if (std::fflush(stdout) != 0 || !written)
            return fail(TExchangeFault::WriteOutput, {}, {});
        return 0;
    }
    QSaveFile file(fileName(File));
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(out.data(), static_cast<qint64>(out.size())) != static_cast<qint64>(out.size()) || !file.commit())
        return fail(TExchangeFault::WriteFile, File, file.errorString().toStdString());
    return 0;
}

int RunImport(const std::string& File)
{
    QFile file(fileName(File));
    if (!file.open(QIODevice::ReadOnly))
        return fail(TExchangeFault::ReadFile, File, file.errorString().toStdString());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return fail(TExchangeFault::ReadFile, File, file.errorString().toStdString());
    file.close();

    const TStationsRead read = ReadStationsJson(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    if (!read.Ok)
        return fail(ImportRefusedText(File, read.Error));
    TImportCounts counts;
    try {
        TDM dm;
        counts = ImportStations(*dm.TvBroadcastItems(), read.Stations);
    } catch (const std::exception& error) {
        return fail(TExchangeFault::ImportFailed, {}, error.what());
    }
    printLine(stdout, ImportCountsText(counts.Added, counts.AlreadyStored));
    return 0;
}
