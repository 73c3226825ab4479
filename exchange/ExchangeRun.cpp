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

#include "db/FolderLib.h"
#include "exchange/ExchangeFiles.h"
#include "platform/database/Connection.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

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

// Why a file could not be read or written, in the language of the messages.
std::string fileFaultText(const TFileResult& Result)
{
    switch (Result.Fault) {
    case TFileFault::None:
        break;
    case TFileFault::NotRegular:
        return NotRegularFileText();
    case TFileFault::TooLarge:
        return FileTooLargeText(ImportFileLimit >> 20);
    case TFileFault::System:
        return FileErrorText(Result.Errno);
    }
    return {};
}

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

namespace {

// Where the data module's file is; the fault to report when it is unusable.
std::optional<int> checkDatabase(bool& Exists)
{
    const AnsiString database = GetDataFolder() + "Pemvik.mdb";
    if (database.size() > DatabasePathLimit())
        return fail(TExchangeFault::DatabaseTooLong, database, {});
    struct stat st {};
    Exists = ::lstat(database.c_str(), &st) == 0;
    if (!Exists && errno != ENOENT)
        return fail(TExchangeFault::OpenDatabase, database, FileErrorText(errno));
    return std::nullopt;
}

// Hands each piece on to File while it takes them, clearing it; Written keeps
// the first fault.
TJsonSpill filePieces(TFileReplacement& File, TFileResult& Written)
{
    return [&File, &Written](std::string& Piece) {
        if (Written.Ok())
            Written = File.Write(Piece);
        Piece.clear();
    };
}

// The JSON document into File as the stations are read: no list of them is
// kept, so the export of a long list costs little more than reading it.
// Faults are told as the export of the loaded list tells them.
int exportJsonToFile(const std::string& File)
{
    try {
        bool exists = false;
        if (const std::optional<int> fault = checkDatabase(exists))
            return *fault;
        // No database yet: an empty list, and no file is made for it.
        std::optional<TDM> dm;
        std::optional<TRegionNames> regions;
        if (exists) {
            dm.emplace(TDMStart::ForExport);
            if (dm->LoadError()) {
                // Tell the channel list's fault first, as the start does.
                const auto channels = dm->ReadStoredChannels([](const TDBTvBroadcastItem&) {});
                return fail(TExchangeFault::ReadStored, {}, channels ? channels->what() : dm->LoadError()->what());
            }
            regions.emplace(*dm->TvLocalAreaItems());
        }
        std::string out;
        TFileReplacement file;
        TFileResult written = file.Open(File);
        TStationsJsonWriter writer(out, filePieces(file, written));
        if (dm) {
            const auto channels = dm->ReadStoredChannels(
                [&](const TDBTvBroadcastItem& Station) { writer.Add(Station, regions->Of(Station.AreaStr)); });
            // The new file goes with `file`; the old one stays as it was.
            if (channels)
                return fail(TExchangeFault::ReadStored, {}, channels->what());
        }
        writer.Finish();
        if (written.Ok())
            written = file.Commit();
        if (!written.Ok())
            return fail(TExchangeFault::WriteFile, File, fileFaultText(written));
        return 0;
    } catch (const std::exception& error) {
        return fail(TExchangeFault::ReadStored, {}, error.what());
    }
}

}  // namespace

int RunExport(TExportFormat Format, const std::string& File)
{
    if (Format == TExportFormat::Json && !File.empty())
        return exportJsonToFile(File);
    std::string out;
    // The entries point into the data module's records: it lives until they are written.
    std::optional<TDM> dm;
    std::vector<TStationEntry> stations;
    try {
        bool exists = false;
        if (const std::optional<int> fault = checkDatabase(exists))
            return *fault;
        if (exists) {
            dm.emplace();
            if (dm->LoadError())
                return fail(TExchangeFault::ReadStored, {}, dm->LoadError()->what());
            stations = CollectStations(*dm->TvBroadcastItems(), *dm->TvLocalAreaItems());
        }
        // No database yet: an empty list, and no file is made for it.
        switch (Format) {
        case TExportFormat::Json:
            // Written in pieces as it is made: a long list never stands whole in memory.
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
        std::fflush(stdout);
        TFileResult written;
        const auto put = [&written](std::string& Piece) {
            if (written.Ok())
                written = WriteAll(STDOUT_FILENO, Piece);
            Piece.clear();
        };
        try {
            if (Format == TExportFormat::Json)
                WriteStationsJson(stations, out, put);
            else
                put(out);
        } catch (const std::exception& error) {
            return fail(TExchangeFault::ReadStored, {}, error.what());
        }
        if (!written.Ok())
            return fail(TExchangeFault::WriteOutput, {}, fileFaultText(written));
        return 0;
    }
    TFileReplacement file;
    TFileResult written = file.Open(File);
    const TJsonSpill put = filePieces(file, written);
    try {
        if (written.Ok() && Format == TExportFormat::Json)
            WriteStationsJson(stations, out, put);
        else if (written.Ok())
            put(out);
    } catch (const std::exception& error) {
        // The new file goes with `file`; the old one stays as it was.
        return fail(TExchangeFault::ReadStored, {}, error.what());
    }
    if (written.Ok())
        written = file.Commit();
    if (!written.Ok())
        return fail(TExchangeFault::WriteFile, File, fileFaultText(written));
    return 0;
}

int RunImport(const std::string& File)
{
    std::string bytes;
    const TFileResult read = ReadRegularFile(File, ImportFileLimit, bytes);
    if (!read.Ok())
        return fail(TExchangeFault::ReadFile, File, fileFaultText(read));

    const TStationsRead stations = ReadStationsJson(bytes);
    std::string().swap(bytes);
    if (!stations.Ok)
        return fail(ImportRefusedText(File, stations.Error));
    TImportCounts counts;
    try {
        TDM dm;
        counts = ImportStations(*dm.TvBroadcastItems(), stations.Stations);
    } catch (const std::exception& error) {
        return fail(TExchangeFault::ImportFailed, {}, error.what());
    }
    printLine(stdout, ImportCountsText(counts.Added, counts.AlreadyStored));
    return 0;
}
