// The stored form of the hostile names does not change with the way rows are
// written: an import, ticks one by one and a read of the whole table give,
// byte for byte, the rows and records recorded below (written by the program
// before its statements were prepared once and bound).

#include "exchange/StationImport.h"
#include "exchange/tests/ExchangeTestSupport.h"

#include <sstream>

using namespace exchangetest;

namespace {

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
        {0, "013", "x\"); DELETE FROM TVChannel; --", 8},
        {0, "013", "", 9},
    };
    return stations;
}

std::string hex(const std::string& Bytes)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : Bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Each row on a line: storage class and bytes of every cell, in column order.
std::string encodeRows(const std::vector<std::vector<Cell>>& Rows)
{
    std::string out;
    for (const auto& row : Rows) {
        for (const Cell& c : row)
            out += std::to_string(c.Type) + ":" + hex(c.Bytes) + " ";
        out += "\n";
    }
    return out;
}

// Each record on a line: every field as the list holds it.
std::string encodeRecords(const TDBTvBroadcastItems& List)
{
    std::ostringstream out;
    for (int i = 0; i < List.Count(); ++i) {
        const TDBTvBroadcastItem* s = List.Items(i);
        out << s->ChannelNo << ' ' << s->ChannelEx << ' ' << hex(s->Name) << ' ' << s->Enabled << ' ' << s->PageNo
            << ' ' << s->ModeInt << ' ' << hex(s->AreaStr) << ' ' << s->ExtensionIndex << ' ' << s->Extended << ' '
            << s->ExtendTime << ' ' << s->UseTvGuide << ' ' << s->UseCsAnalog << ' ' << s->UseCsDigital << ' '
            << s->UseBsDigital << ' ' << s->BsAnalog << ' ' << s->IndexNo << ' ' << hex(s->GenreName) << '\n';
    }
    return out.str();
}

// Recorded from the program that wrote one SQL text per row.
const char* const kStoredRows =
#include "exchange/tests/StoredFormRows.inc"
    ;
const char* const kLoadedRecords =
#include "exchange/tests/StoredFormRecords.inc"
    ;

const char* const kAllRows = "SELECT * FROM TVChannel ORDER BY rowid";

class StoredForm : public ::testing::Test {
protected:
    StoredForm() { testsupport::ensureCoreApplication(); }
    testsupport::TempDir dir_;
};

TEST_F(StoredForm, TicksImportAndReadingBackKeepEveryByte)
{
    std::string ticked, imported;
    {
        DataFolder folder(dir_.path() / "ticked");
        TDM dm;
        const auto& stations = hostileStations();
        for (std::size_t i = 0; i < stations.size(); ++i)
            addStation(dm, stations[i], static_cast<int>(i));
        ticked = encodeRows(rawRows(folder.file(), kAllRows));
    }
    {
        std::vector<std::unique_ptr<TDBTvBroadcastItem>> records;
        {
            // The same records as the ticks stored, taken from a list of its own.
            DataFolder source(dir_.path() / "ticked");
            TDM dm;
            for (int i = 0; i < dm.TvBroadcastItems()->Count(); ++i) {
                records.push_back(std::make_unique<TDBTvBroadcastItem>());
                records.back()->Assign(dm.TvBroadcastItems()->Items(i));
            }
            EXPECT_EQ(encodeRecords(*dm.TvBroadcastItems()), kLoadedRecords);
        }
        DataFolder target(dir_.path() / "imported");
        TDM dm;
        EXPECT_EQ(ImportStations(*dm.TvBroadcastItems(), records).Added, static_cast<int>(records.size()));
        imported = encodeRows(rawRows(target.file(), kAllRows));
    }
    EXPECT_EQ(ticked, kStoredRows);
    EXPECT_EQ(imported, kStoredRows);
    DataFolder folder(dir_.path() / "imported");
    TDM dm;
    EXPECT_EQ(encodeRecords(*dm.TvBroadcastItems()), kLoadedRecords);
}

}  // namespace
