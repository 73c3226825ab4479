#pragma once
// Helpers for the export and import tests: a data folder of their own, the
// data module on it, and the stored rows as the file holds them.

#include "db/DBTvBroadcast.h"
#include "db/DBTvLocalArea.h"
#include "db/DMUnit.h"
#include "db/FolderLib.h"
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace exchangetest {

// Points the data folder at Folder for the object's lifetime.
class DataFolder {
public:
    explicit DataFolder(const std::filesystem::path& Folder) : path_(Folder)
    {
        AnsiString why;
        EXPECT_TRUE(UseDataFolder(Folder.string(), why)) << why;
    }
    ~DataFolder() { ForgetDataFolder(); }
    DataFolder(const DataFolder&) = delete;
    DataFolder& operator=(const DataFolder&) = delete;
    std::filesystem::path file() const { return path_ / "Pemvik.mdb"; }

private:
    std::filesystem::path path_;
};

struct StationSpec {
    int Mode;
    std::string Area;
    std::string Name;  // code page 932 bytes, valid or not
    int Channel;
    int ChannelEx = -1;
};

inline void addStation(TDM& Dm, const StationSpec& Spec, int Index = 0)
{
    TDBTvBroadcastItem s;
    s.ModeInt = Spec.Mode;
    s.AreaStr = Spec.Area;
    s.Name = Spec.Name;
    s.ChannelNo = Spec.Channel;
    s.ChannelEx = Spec.ChannelEx;
    // Every other field differs from its default, so a field lost on the way shows.
    s.Enabled = true;
    s.PageNo = Index % 7 + 1;
    s.ExtensionIndex = 3;
    s.Extended = Index % 2 == 0;
    s.ExtendTime = 90 + Index;
    s.UseTvGuide = true;
    s.UseCsAnalog = Index % 3 == 0;
    s.UseCsDigital = true;
    s.UseBsDigital = Index % 2 == 1;
    s.BsAnalog = true;
    s.IndexNo = 1000 + Index;
    s.GenreName = Index % 2 ? std::string("\x83\x6A\x83\x85\x81\x5B\x83\x58") /* ニュース */ : std::string("\xFF\xFE");
    ASSERT_NE(Dm.TvBroadcastItems()->Add(&s), nullptr) << "station " << Index << " was not stored";
}

inline void addArea(TDM& Dm, const std::string& Code, const std::string& Name)
{
    TDBTvLocalAreaItem a;
    a.AreaStr = Code;
    a.Name = Name;
    ASSERT_NE(Dm.TvLocalAreaItems()->Add(&a), nullptr);
}

// One value as the file holds it: storage class and bytes.
struct Cell {
    int Type;
    std::string Bytes;
    bool operator==(const Cell&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const Cell& c) { return os << c.Type << ":" << c.Bytes; }

// Every row of Sql, read with the bare sqlite3 API.
inline std::vector<std::vector<Cell>> rawRows(const std::filesystem::path& File, const std::string& Sql)
{
    std::vector<std::vector<Cell>> out;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(File.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << "cannot open " << File;
        sqlite3_close(db);
        return out;
    }
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, Sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << Sql << ": " << sqlite3_errmsg(db);
    } else {
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::vector<Cell> row;
            for (int i = 0; i < sqlite3_column_count(st); ++i) {
                const void* data = sqlite3_column_blob(st, i);
                row.push_back({sqlite3_column_type(st, i),
                               std::string(static_cast<const char*>(data ? data : ""),
                                           static_cast<std::size_t>(sqlite3_column_bytes(st, i)))});
            }
            out.push_back(std::move(row));
        }
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

}  // namespace exchangetest
