#pragma once
// Helpers for the record list tests: a private data folder, a look at the
// database file through the bare sqlite3 API, and a log of list notices.

#include "db/DBList.h"
#include "db/DBListEventRec.h"
#include "db/DBTvBroadcast.h"
#include "db/DBTvLocalArea.h"
#include "platform/core/CodePage.h"
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace dbtest {

// $XDG_DATA_HOME points into a fresh temporary folder for the test's lifetime.
struct DataHome {
    testsupport::TempDir dir;
    testsupport::EnvValue xdg{"XDG_DATA_HOME", (dir.path() / "share").string()};
    std::filesystem::path folder() const { return dir.path() / "share" / "Pemvik"; }
    std::filesystem::path file() const { return folder() / "Pemvik.mdb"; }
};

// One value as the file holds it: its storage class and its bytes.
struct Cell {
    std::string type;  // "integer", "text", "blob", "null", "real"
    std::string bytes;
    bool operator==(const Cell&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const Cell& c) { return os << c.type << ":" << c.bytes; }

// Opens the file with the bare sqlite3 API, independent of the code under test.
class RawDb {
public:
    explicit RawDb(const std::filesystem::path& file)
    {
        if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
            ADD_FAILURE() << "cannot open " << file;
    }
    ~RawDb() { sqlite3_close(db_); }
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;

    void exec(const std::string& sql)
    {
        char* err = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK)
            ADD_FAILURE() << sql << ": " << (err ? err : "?");
        sqlite3_free(err);
    }

    std::vector<std::vector<Cell>> rows(const std::string& sql)
    {
        std::vector<std::vector<Cell>> out;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db_);
            return out;
        }
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::vector<Cell> row;
            for (int i = 0; i < sqlite3_column_count(st); ++i) {
                Cell c;
                switch (sqlite3_column_type(st, i)) {
                case SQLITE_INTEGER: c.type = "integer"; break;
                case SQLITE_FLOAT: c.type = "real"; break;
                case SQLITE_TEXT: c.type = "text"; break;
                case SQLITE_BLOB: c.type = "blob"; break;
                default: c.type = "null"; break;
                }
                const void* data = sqlite3_column_blob(st, i);
                c.bytes.assign(static_cast<const char*>(data ? data : ""),
                               static_cast<std::size_t>(sqlite3_column_bytes(st, i)));
                row.push_back(c);
            }
            out.push_back(row);
        }
        sqlite3_finalize(st);
        return out;
    }

    // "name type" of each column, in table order.
    std::vector<std::string> columns(const std::string& table)
    {
        std::vector<std::string> out;
        for (const auto& r : rows("SELECT name, type FROM pragma_table_info('" + table + "')"))
            out.push_back(r[0].bytes + " " + r[1].bytes);
        return out;
    }

    long long count(const std::string& table)
    {
        const auto r = rows("SELECT count(*) FROM " + table);
        return r.empty() ? -1 : std::stoll(r[0][0].bytes);
    }

    sqlite3* handle() const { return db_; }

private:
    sqlite3* db_ = nullptr;
};

// Every notice of one list, in order, with the list's count at that moment.
class NoticeLog {
public:
    explicit NoticeLog(TDBList* list) : list_(list), rec_(list)
    {
        rec_.OnAdd = [this](TObject*, TObject* arg) { note("add", arg); };
        rec_.OnDelete = [this](TObject*, TObject* arg) { note("delete", arg); };
        rec_.OnClear = [this](TObject*, TObject* arg) { note("clear", arg); };
        rec_.OnChange = [this](TObject*, TObject* arg) { note("change", arg); };
    }
    std::vector<std::string> lines;

private:
    void note(const char* what, TObject* arg)
    {
        std::string line = std::string(what) + " n=" + std::to_string(list_->Count());
        if (auto* item = dynamic_cast<TDBListItem*>(arg))
            line += " at=" + std::to_string(list_->IndexOf(item));
        else if (arg)
            line += " arg=?";
        lines.push_back(line);
    }
    TDBList* list_;
    TDBListEventRec rec_;
};

inline std::string utf8(const AnsiString& cp932) { return Cp932ToUtf8Lossy(cp932); }
inline AnsiString cp932(const std::string& utf8Text) { return Utf8ToCp932Lossy(utf8Text); }

inline void makeChannel(TDBTvBroadcastItem& c, const AnsiString& name, int no, int ex = -1)
{
    c.Name = name;
    c.ChannelNo = no;
    c.ChannelEx = ex;
}

// A record class with a date-time field and an automatic key field.
class TStampItem : public TDBListItem {
public:
    const TDBListParamItems* Params() const override
    {
        static const TDBListParamItems params{
            IntegerParam("Id", &TStampItem::Id, kkAuto),
            StringParam("Code", &TStampItem::Code, kkKey1, 16),
            DateTimeParam("Stamp", &TStampItem::Stamp, kkNone),
        };
        return &params;
    }
    std::int32_t Id = 0;
    AnsiString Code;
    TDateTime Stamp = 0;
    void Assign(TPersistent* Source) override
    {
        if (auto* s = dynamic_cast<TStampItem*>(Source)) {
            Id = s->Id;
            Code = s->Code;
            Stamp = s->Stamp;
            return;
        }
        TDBListItem::Assign(Source);
    }
};

}  // namespace dbtest
