// The tables of Pemvik.mdb stay as they are, column for column, however they
// are made: in a new file, and when a file of an older version lacks columns.

#include "db/DMUnit.h"
#include "db/tests/DbTestSupport.h"

#include <fstream>

using namespace dbtest;

namespace {

// Every column of Table as PRAGMA table_info tells it: position, name, type,
// not-null, default and key part, one line each.
std::string tableInfo(RawDb& Db, const std::string& Table)
{
    std::string out;
    for (const auto& r : Db.rows("SELECT cid, name, type, \"notnull\", dflt_value, pk FROM pragma_table_info('" +
                                 Table + "')")) {
        for (const Cell& c : r)
            out += c.type + ":" + c.bytes + " ";
        out += "\n";
    }
    return out;
}

// Recorded from the program that made the tables one column at a time.
const char* const kTvChannelInfo =
#include "db/tests/SchemaFormTVChannel.inc"
    ;
const char* const kTvLocalAreaInfo =
#include "db/tests/SchemaFormTVLocalArea.inc"
    ;

// The file change counter of the database header: one more for every
// transaction that wrote to the file.
unsigned changeCounter(const std::filesystem::path& File)
{
    std::ifstream in(File, std::ios::binary);
    unsigned char header[28] = {};
    in.read(reinterpret_cast<char*>(header), sizeof header);
    return static_cast<unsigned>(header[24]) << 24 | static_cast<unsigned>(header[25]) << 16 |
           static_cast<unsigned>(header[26]) << 8 | header[27];
}

TEST(SchemaForm, ANewFileGetsTheTablesInOneTransaction)
{
    DataHome home;
    {
        TDM dm;
        EXPECT_EQ(dm.LoadError(), nullptr);
    }
    RawDb raw(home.file());
    EXPECT_EQ(tableInfo(raw, "TVChannel"), kTvChannelInfo);
    EXPECT_EQ(tableInfo(raw, "TVLocalArea"), kTvLocalAreaInfo);
    EXPECT_EQ(raw.rows("SELECT name FROM sqlite_schema ORDER BY rowid"),
              (std::vector<std::vector<Cell>>{{{"text", "TVChannel"}}, {{"text", "TVLocalArea"}}}));
    EXPECT_EQ(raw.rows("PRAGMA application_id")[0][0].bytes, "1348824438");
    EXPECT_EQ(changeCounter(home.file()), 1u);
}

TEST(SchemaForm, AnOlderFileGetsItsMissingColumnsInOneTransactionAndKeepsItsRows)
{
    DataHome home;
    std::filesystem::create_directories(home.folder());
    {
        RawDb raw(home.file());
        raw.exec("PRAGMA application_id = 1348824438");
        raw.exec("CREATE TABLE \"TVChannel\" (\"ChannelNo\" INTEGER, \"ChannelEx\" INTEGER, \"Name\" VARCHAR(64))");
        raw.exec("INSERT INTO TVChannel VALUES (27, -1, 'NHK')");
        raw.exec("CREATE TABLE \"TVLocalArea\" (\"AreaStr\" VARCHAR(8))");
        raw.exec("INSERT INTO TVLocalArea VALUES ('013')");
    }
    const unsigned before = changeCounter(home.file());
    {
        TDM dm;
        EXPECT_EQ(dm.LoadError(), nullptr);
        ASSERT_EQ(dm.TvBroadcastItems()->Count(), 1);
        EXPECT_EQ(dm.TvBroadcastItems()->Items(0)->Name, "NHK");
        EXPECT_EQ(dm.TvBroadcastItems()->Items(0)->ChannelNo, 27);
        ASSERT_EQ(dm.TvLocalAreaItems()->Count(), 1);
        EXPECT_EQ(dm.TvLocalAreaItems()->Items(0)->AreaStr, "013");
    }
    EXPECT_EQ(changeCounter(home.file()), before + 1);
    RawDb raw(home.file());
    EXPECT_EQ(tableInfo(raw, "TVChannel"), kTvChannelInfo);
    EXPECT_EQ(tableInfo(raw, "TVLocalArea"), kTvLocalAreaInfo);
    EXPECT_EQ(raw.rows("SELECT ChannelNo, ChannelEx, Name, Enabled FROM TVChannel"),
              (std::vector<std::vector<Cell>>{{{"integer", "27"}, {"integer", "-1"}, {"text", "NHK"}, {"null", ""}}}));
}

}  // namespace
