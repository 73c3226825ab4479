// Import of a JSON export: a round trip gives the very same stored rows,
// stations already stored are left alone, and a file with one bad station, or
// a statement that fails half-way, stores nothing.

#include "exchange/ExchangeRun.h"
#include "exchange/JsonReader.h"
#include "exchange/JsonWriter.h"
#include "exchange/StationImport.h"
#include "exchange/StationTable.h"
#include "exchange/tests/ExchangeTestSupport.h"
#include "platform/core/Exceptions.h"

using namespace exchangetest;

namespace {

// Runs the JSON export and import against real SQLite files in temporary folders and judges the
// outcome by the raw rows in the file, not only by the list in memory. The DataFolder alive at the
// moment decides where a TDM stores, so a test makes the folder first and the TDM after it. JSON
// text goes through ReadStationsJson and then ImportStations; the refusal tests also hand a file
// on disk to RunImport. Rows a test needs beforehand are added in an inner scope, which closes
// that TDM before the import gets its own.
const char* const kAllRows = "SELECT * FROM TVChannel ORDER BY rowid";

// The names are spelled as byte escapes, so the encoding of the source file cannot change them. A
// lone 0x82 is the first half of a two-byte character; it has no Unicode form to go through JSON
// as plain text, yet it must come back as the same byte.
const std::vector<StationSpec>& hostileStations()
{
    static const std::vector<StationSpec> stations = {
        {0, "013", "\x82\x6D\x82\x67\x82\x6A\x91\x8D\x8D\x87", 27},  // ＮＨＫ総合
        {0, "013", "say \"hi\" 'x' \\", 4},
        {1, "", "Name, ChannelNo); DROP TABLE TVChannel; --", 101},
        {2, "013", "\xB6\xC0\xB6\xC5", 300, 2},  // ｶﾀｶﾅ
        {3, "0\x82", "NHK\x82", 5},                 // cut lead bytes in name and region
        {4, "013", "\xFF\xFD\x80\x01\t\n", 6},
        {0, "013", "\x87\x90", 7},  // a sign with a second code page 932 form
        {0, "013", "", 8},
    };
    return stations;
}

std::string exportJson(TDM& Dm)
{
    std::string out;
    WriteStationsJson(CollectStations(*Dm.TvBroadcastItems(), *Dm.TvLocalAreaItems()), out);
    return out;
}

// Each call opens its own TDM, so a second import compares against what the first one left on disk
// and not against a list still in memory.
TImportCounts importJson(const std::string& Json)
{
    TStationsRead read = ReadStationsJson(Json);
    EXPECT_TRUE(read.Ok) << DescribeImportError(read.Error);
    TDM dm;
    return ImportStations(*dm.TvBroadcastItems(), read.Stations);
}

class Import : public ::testing::Test {
protected:
    Import() { testsupport::ensureCoreApplication(); }
    testsupport::TempDir dir_;
};

TEST_F(Import, ExportThenImportIntoAnEmptyFolderGivesByteIdenticalRows)
{
    std::string json;
    std::vector<std::vector<Cell>> original;
    {
        DataFolder source(dir_.path() / "source");
        TDM dm;
        addArea(dm, "013", "\x93\x8C\x8B\x9E");
        const auto& stations = hostileStations();
        for (std::size_t i = 0; i < stations.size(); ++i)
            addStation(dm, stations[i], static_cast<int>(i));
        json = exportJson(dm);
        original = rawRows(source.file(), kAllRows);
    }
    // Without this stop, a source that stored nothing would let every comparison below succeed on
    // empty lists.
    ASSERT_EQ(original.size(), hostileStations().size());

    DataFolder target(dir_.path() / "target");
    const TImportCounts first = importJson(json);
    EXPECT_EQ(first.Added, static_cast<int>(original.size()));
    EXPECT_EQ(first.AlreadyStored, 0);
    EXPECT_EQ(rawRows(target.file(), kAllRows), original);

    // Again: everything is stored already, nothing changes.
    const TImportCounts second = importJson(json);
    EXPECT_EQ(second.Added, 0);
    EXPECT_EQ(second.AlreadyStored, static_cast<int>(original.size()));
    EXPECT_EQ(rawRows(target.file(), kAllRows), original);

    // The list read back holds the same records (the region names come with
    // the region list, which an import leaves alone).
    TDM dm;
    addArea(dm, "013", "\x93\x8C\x8B\x9E");
    EXPECT_EQ(exportJson(dm), json);
}

TEST_F(Import, StoredStationsAndRepeatsInTheFileAreCountedNotAdded)
{
    DataFolder folder(dir_.path() / "data");
    {
        TDM dm;
        addStation(dm, {0, "013", "A", 1});
    }
    // The list starts with A on channel 1. The first entry is that station again; the second, B on
    // 1, is new; the third differs from it only in kind and region and still counts as stored; the
    // fourth has A's name and channel but channelEx 4, which makes it new. So name, channel and
    // second number tell stations apart here, and the kind does not.
    const std::string json = R"({"format":"pemvik-stations","version":1,"stations":[
{"kind":"terrestrial","region":"013","name":"A","channel":1},
{"kind":"terrestrial","region":"013","name":"B","channel":1},
{"kind":"bs","name":"B","channel":1},
{"mode":0,"name":"A","channel":1,"channelEx":4}
]})";
    const TImportCounts counts = importJson(json);
    EXPECT_EQ(counts.Added, 2);  // B on 1, and A on 1 with a second number
    EXPECT_EQ(counts.AlreadyStored, 2);
    EXPECT_EQ(rawRows(folder.file(), kAllRows).size(), 3u);
    TDM dm;
    EXPECT_EQ(dm.TvBroadcastItems()->Count(), 3);
}

struct BadFile {
    const char* Label;
    std::string Json;
    TImportProblem Problem;
    int Line;
    std::string Field;
};

std::string threeStations(const std::string& Middle)
{
    return "{\"format\":\"pemvik-stations\",\"version\":1,\"stations\":[\n"
           "{\"mode\":0,\"name\":\"good\",\"channel\":1},\n" +
           Middle +
           ",\n"
           "{\"mode\":0,\"name\":\"also good\",\"channel\":3}\n"
           "]}\n";
}

const std::vector<BadFile>& badFiles()
{
    // The good stations around the bad one show that nothing is kept from a file that is partly
    // right. 4294967296 is 2 to the power 32, which would turn into a harmless-looking 0 if it
    // were cut to 32 bits.
    static const std::vector<BadFile> files = {
        {"broken JSON on line 3", threeStations("{\"mode\":0,\"name\":\"x\",\"channel\":2,}"), TImportProblem::Syntax, 3, ""},
        {"not a station file", R"({"stations":[]})", TImportProblem::NotStationsFile, 0, ""},
        {"a later version", R"({"format":"pemvik-stations","version":2,"stations":[]})", TImportProblem::Version, 0,
         "version"},
        {"station is no object", threeStations("42"), TImportProblem::NotObject, 0, "stations[1]"},
        {"name missing", threeStations("{\"mode\":0,\"channel\":2}"), TImportProblem::Missing, 3, "stations[1].name"},
        {"channel as text", threeStations("{\"mode\":0,\"name\":\"x\",\"channel\":\"2\"}"), TImportProblem::WrongType, 3,
         "stations[1].channel"},
        {"channel not whole", threeStations("{\"mode\":0,\"name\":\"x\",\"channel\":2.5}"), TImportProblem::OutOfRange, 3,
         "stations[1].channel"},
        {"channel past 32 bits", threeStations("{\"mode\":0,\"name\":\"x\",\"channel\":4294967296}"),
         TImportProblem::OutOfRange, 3, "stations[1].channel"},
        {"flag as number", threeStations("{\"mode\":0,\"name\":\"x\",\"channel\":2,\"enabled\":1}"),
         TImportProblem::WrongType, 3, "stations[1].enabled"},
        {"bytes not base64", threeStations("{\"mode\":0,\"name\":\"x\",\"nameBytes\":\"@@@\",\"channel\":2}"),
         TImportProblem::BadBase64, 3, "stations[1].nameBytes"},
        {"name Shift JIS cannot hold", threeStations("{\"mode\":0,\"name\":\"\xF0\x9F\x93\xBA\",\"channel\":2}"),
         TImportProblem::NotCp932, 3, "stations[1].name"},
        {"unknown kind", threeStations("{\"kind\":\"radio\",\"name\":\"x\",\"channel\":2}"), TImportProblem::UnknownKind,
         3, "stations[1].kind"},
        {"kind and mode missing", threeStations("{\"name\":\"x\",\"channel\":2}"), TImportProblem::Missing, 3,
         "stations[1].mode"},
        {"braces inside names do not move the line",
         "{\"format\":\"pemvik-stations\",\"version\":1,\"stations\":[\n"
         "{\"mode\":0,\"name\":\"{[\\\"}]\",\"channel\":1},\n"
         "{\"mode\":0,\"name\":\"x\"}\n]}",
         TImportProblem::Missing, 3, "stations[1].channel"},
    };
    return files;
}

// The parameter is an index into badFiles(), which the test body and the name generator both look
// up.
class ImportBadFile : public Import, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(ImportBadFile, IsRefusedWithItsLineAndFieldAndStoresNothing)
{
    const BadFile& bad = badFiles()[GetParam()];
    const TStationsRead read = ReadStationsJson(bad.Json);
    // Fatal, because the error fields checked below mean something only after a failed read.
    ASSERT_FALSE(read.Ok);
    EXPECT_TRUE(read.Stations.empty());
    EXPECT_EQ(read.Error.Problem, bad.Problem);
    EXPECT_EQ(read.Error.Line, bad.Line);
    EXPECT_EQ(read.Error.Field, bad.Field);
    const std::string message = DescribeImportError(read.Error);
    if (bad.Line) {
        EXPECT_NE(message.find(std::to_string(bad.Line)), std::string::npos) << message;
    }
    if (!bad.Field.empty()) {
        EXPECT_NE(message.find(bad.Field), std::string::npos) << message;
    }

    // The whole run: the file is refused and the stored list stays as it was.
    DataFolder folder(dir_.path() / "data");
    {
        TDM dm;
        // One stored station makes the comparison at the end meaningful: a run that emptied the
        // table would show up as well as one that added to it.
        addStation(dm, {0, "013", "stored", 9});
    }
    const auto before = rawRows(folder.file(), kAllRows);
    const auto file = dir_.path() / "bad.json";
    testsupport::writeFile(file, bad.Json);
    EXPECT_EQ(RunImport(file.string()), 1);
    EXPECT_EQ(rawRows(folder.file(), kAllRows), before);
}

// Range leaves out its end value, so the indexes run over the whole table and a new entry becomes
// a test without a change here.
INSTANTIATE_TEST_SUITE_P(Table, ImportBadFile, ::testing::Range<std::size_t>(0, badFiles().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                             // GoogleTest takes only letters, digits and underscores in these
                             // names, so "name missing" becomes "name_missing". Labels must still
                             // differ after that replacement.
                             std::string name;
                             // The cast matters for bytes above 127: isalnum is undefined for a
                             // negative char.
                             for (const char* p = badFiles()[info.param].Label; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

TEST_F(Import, AStatementFailingHalfWayStoresNothing)
{
    DataFolder folder(dir_.path() / "data");
    {
        TDM dm;
        addStation(dm, {0, "013", "stored", 9});
    }
    // The table itself refuses the second new station.
    sqlite3* db = nullptr;
    // A trigger is kept in the database file itself, so one created over this separate connection
    // still acts on the TDM opened further down.
    ASSERT_EQ(sqlite3_open(folder.file().c_str(), &db), SQLITE_OK);
    // RAISE(ABORT) undoes only the statement that failed and leaves earlier inserts of the same
    // transaction in place. If "first" is gone afterwards, the import itself has rolled back.
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TRIGGER refuse BEFORE INSERT ON TVChannel WHEN NEW.Name = 'boom' "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    const auto before = rawRows(folder.file(), kAllRows);

    TStationsRead read = ReadStationsJson(R"({"format":"pemvik-stations","version":1,"stations":[
{"mode":0,"name":"first","channel":1},
{"mode":0,"name":"boom","channel":2},
{"mode":0,"name":"third","channel":3}]})");
    ASSERT_TRUE(read.Ok);
    TDM dm;
    EXPECT_THROW(ImportStations(*dm.TvBroadcastItems(), read.Stations), EDatabaseError);
    // The list in memory must be back to the one stored station too, not just the table.
    EXPECT_EQ(dm.TvBroadcastItems()->Count(), 1);
    EXPECT_EQ(rawRows(folder.file(), kAllRows), before);
}

}  // namespace
