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
#include "platform/core/MessageLanguage.h"

#include "db/FolderLib.h"
#include "exchange/ExchangeFiles.h"
#include "platform/database/Connection.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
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

// Why a file could not be read or written, in the language of the messages.
std::string fileFaultText(const TFileResult& Result)
{
    switch (Result.Fault) {
    case TFileFault::None:
        break;
    case TFileFault::NotRegular:
        return std::string(ByLanguage("通常のファイルではありません", "not a regular file"));
    case TFileFault::TooLarge:
        return MessagesInJapanese() ? "大きすぎます (" + std::to_string(ImportFileLimit >> 20) + " MiB まで)"
                                    : "too large (at most " + std::to_string(ImportFileLimit >> 20) + " MiB)";
    case TFileFault::System:
        switch (Result.Errno) {
        case ENOSPC:
        case EDQUOT:
            return std::string(ByLanguage("ディスクの空き容量が足りません", "no space left on the disk"));
        case EFBIG:
            return std::string(ByLanguage("ファイルが大きすぎます", "the file is too large"));
        case EACCES:
        case EPERM:
        case EROFS:
            return std::string(ByLanguage("権限がありません", "permission denied"));
        case ENOENT:
            return std::string(ByLanguage("ファイルまたはフォルダがありません", "no such file or folder"));
        case EISDIR:
            return std::string(ByLanguage("フォルダです", "is a folder"));
        case ENAMETOOLONG:
            return std::string(ByLanguage("パスが長すぎます", "the path is too long"));
        default:
            break;
        }
        return std::strerror(Result.Errno);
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

int RunExport(TExportFormat Format, const std::string& File)
{
    std::string out;
    try {
        std::vector<TStationEntry> stations;
        const AnsiString database = GetDataFolder() + "Pemvik.mdb";
        if (database.size() > DatabasePathLimit())
            return fail(std::string(ByLanguage("データベースを開けません (パスが長すぎます): ",
                                               "cannot open the database (the path is too long): ")) +
                        database);
        struct stat st {};
        if (::lstat(database.c_str(), &st) == 0) {
            TDM dm;
            if (dm.LoadError())
                return fail(std::string(ByLanguage("保存されている放送局を読めません: ",
                                                   "cannot read the stored stations: ")) +
                            dm.LoadError()->what());
            stations = CollectStations(*dm.TvBroadcastItems(), *dm.TvLocalAreaItems());
        } else if (errno != ENOENT) {
            return fail(std::string(ByLanguage("データベースを開けません: ", "cannot open the database ")) +
                        database + " (" + fileFaultText(TFileResult{TFileFault::System, errno}) + ")");
        }
        // No database yet: an empty list, and no file is made for it.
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
        return fail(std::string(ByLanguage("保存されている放送局を読めません: ", "cannot read the stored stations: ")) +
                    error.what());
    }

    if (File.empty()) {
        std::fflush(stdout);
        const TFileResult written = WriteAll(STDOUT_FILENO, out);
        if (!written.Ok())
            return fail(std::string(ByLanguage("標準出力に書き込めません", "cannot write to standard output")) + " (" +
                        fileFaultText(written) + ")");
        return 0;
    }
    const TFileResult written = ReplaceFile(File, out);
    if (!written.Ok())
        return fail(std::string(ByLanguage("書き込めません: ", "cannot write ")) + File + " (" +
                    fileFaultText(written) + ")" +
                    std::string(ByLanguage(" (元のファイルはそのままです)", " (any earlier file is left as it was)")));
    return 0;
}

int RunImport(const std::string& File)
{
    std::string bytes;
    const TFileResult read = ReadRegularFile(File, ImportFileLimit, bytes);
    if (!read.Ok())
        return fail(std::string(ByLanguage("読み込めません: ", "cannot read ")) + File + " (" + fileFaultText(read) +
                    ")" + std::string(ByLanguage(" (何も追加していません)", " (nothing was added)")));

    const TStationsRead stations = ReadStationsJson(bytes);
    std::string().swap(bytes);
    if (!stations.Ok)
        return fail(File + ": " + DescribeImportError(stations.Error) +
                    std::string(ByLanguage(" (何も追加していません)", " (nothing was added)")));
    TImportCounts counts;
    try {
        TDM dm;
        counts = ImportStations(*dm.TvBroadcastItems(), stations.Stations);
    } catch (const std::exception& error) {
        return fail(std::string(ByLanguage("取り込めませんでした (何も追加していません): ",
                                           "the import failed (nothing was added): ")) +
                    error.what());
    }
    const std::string added = std::to_string(counts.Added);
    const std::string already = std::to_string(counts.AlreadyStored);
    printLine(stdout, MessagesInJapanese() ? added + " 件追加, " + already + " 件は登録済み"
                                           : added + " added, " + already + " already stored");
    return 0;
}
