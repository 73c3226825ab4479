#pragma once
// Export and import as runs of the program without a window: open the data
// module, do the work, report on the terminal. They never touch the network.

#include <optional>
#include <string>
#include <string_view>

enum class TExportFormat { Json, Tsv, Xmltv };

// "json", "tsv" or "xmltv" (letter case ignored); nullopt for anything else.
std::optional<TExportFormat> ExportFormatFromName(std::string_view Name);

// Writes the stored stations to File (replaced as a whole, only once all is
// written), or to standard output when File is empty. 0 when done; 1, with
// one line on standard error, when the database or the file failed.
int RunExport(TExportFormat Format, const std::string& File);

// Reads the JSON export File and adds its stations that are not stored yet,
// in one transaction, then prints "n 件追加, m 件は登録済み". 1, with one line on
// standard error naming the line or the member, when the file cannot be read
// or is invalid (nothing is stored then), or when the database failed.
int RunImport(const std::string& File);
