// Export and import of 100,000 stored stations against a bare sqlite3 loop
// doing the same rows in one transaction. A plain program (not Google
// Benchmark) so that the rounds can interleave both sides; run it pinned to
// one CPU:
//
//   taskset -c 1 build/exchange/pemvik_exchange_bench_ExchangeBench [rounds]
//   build/exchange/pemvik_exchange_bench_ExchangeBench --make DIR
//       Writes the inputs of the process rows of scripts/bench.sh, untimed:
//       DIR/source/Pemvik.mdb (100,000 stations), DIR/stations.json (its
//       export) and DIR/empty/Pemvik.mdb (the program's tables, no rows).
//
// Export, ours: open the data module (both lists loaded through the database
//   layer, texts converted to code page 932), collect the stations with their
//   region names and write the JSON document into a string.
// Export, reference: open the file with sqlite3, read TVLocalArea into a map
//   and every TVChannel row (the same 17 columns) in one transaction, and
//   write the same JSON members into a string with the same escaping.
// Import, ours: read the JSON export (QJsonDocument, checks, code page 932),
//   open the data module on an empty database and store the stations in one
//   transaction.
// Import, reference: parse the same bytes with QJsonDocument and insert the
//   same 17 columns with one prepared statement in one transaction into an
//   empty database of the same tables.

#include "db/DBTvBroadcast.h"
#include "db/DBTvLocalArea.h"
#include "db/DMUnit.h"
#include "db/FolderLib.h"
#include "exchange/JsonReader.h"
#include "exchange/JsonWriter.h"
#include "exchange/StationImport.h"
#include "exchange/StationTable.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kStations = 100000;

// The order matters beyond the SQL text: exportReference reads the columns by their place here (5
// is ModeInt, 16 is GenreName), and importReference binds its keys in this same order. A column
// moved or added here must be followed in both.
const char* const kColumns[] = {"ChannelNo", "ChannelEx", "Name", "Enabled", "PageNo", "ModeInt", "AreaStr",
                                "ExtensionIndex", "Extended", "ExtendTime", "UseTvGuide", "UseCsAnalog",
                                "UseCsDigital", "UseBsDigital", "BsAnalog", "IndexNo", "GenreName"};

// Comes before each TDM made here, which takes no folder of its own. A folder that cannot be used
// ends the program, so the callers go on without a test.
void useFolder(const fs::path& Folder)
{
    AnsiString why;
    if (!UseDataFolder(Folder.string(), why)) {
        std::fprintf(stderr, "cannot use %s: %s\n", Folder.c_str(), why.c_str());
        std::exit(1);
    }
}

// Passes the three codes that are no error: SQLITE_ROW and SQLITE_DONE come from a step, SQLITE_OK
// from the other calls. Anything else ends the program with the connection's last message.
void check(int Rc, sqlite3* Db, const char* What)
{
    if (Rc != SQLITE_OK && Rc != SQLITE_DONE && Rc != SQLITE_ROW) {
        std::fprintf(stderr, "%s: %s\n", What, sqlite3_errmsg(Db));
        std::exit(1);
    }
}

// 100,000 stations with Japanese names over 47 regions.
void fillSource(const fs::path& Folder)
{
    useFolder(Folder);
    TDM dm;
    static const char* const names[] = {"\x82\x6D\x82\x67\x82\x6A\x91\x8D\x8D\x87",  // ＮＨＫ総合
                                        "\x93\xfa\x96\x7b\x83\x65\x83\x8c\x83\x72",  // 日本テレビ
                                        "\x82\x73\x82\x61\x82\x72",                  // ＴＢＳ
                                        "\xB1\xB2\xB3"};                             // ｱｲｳ
    for (int r = 1; r <= 47; ++r) {
        TDBTvLocalAreaItem area;
        // The zero is put in front without padding: region 1 is "01" and region 47 is "047". The
        // stations below build their codes the same way, so each one finds its region.
        area.AreaStr = "0" + std::to_string(r);
        area.Name = "\x93\x8C\x8B\x9E" + std::to_string(r);  // 東京
        dm.TvLocalAreaItems()->Add(&area);
    }
    std::vector<std::unique_ptr<TDBTvBroadcastItem>> stations;
    for (int i = 0; i < kStations; ++i) {
        auto s = std::make_unique<TDBTvBroadcastItem>();
        // The number at the end keeps the names apart. Without it stations 0 and 1000 would both
        // be channel 1 with the same name, the list would refuse the second as a duplicate, and
        // the count of 100,000 checked in main would not be reached.
        s->Name = std::string(names[i % 4]) + " " + std::to_string(i);
        s->ChannelNo = i % 1000 + 1;
        s->ChannelEx = -1;
        s->ModeInt = i % 4;
        s->AreaStr = "0" + std::to_string(i % 47 + 1);
        s->Enabled = true;
        s->PageNo = i % 5;
        s->IndexNo = i;
        s->GenreName = "\x83\x6A\x83\x85\x81\x5B\x83\x58";  // ニュース
        stations.push_back(std::move(s));
    }
    ImportStations(*dm.TvBroadcastItems(), stations);
}

// An empty database with the program's tables, made outside the timing.
void emptyDatabase(const fs::path& Folder)
{
    // Clears the rows of the round before; left in place, they would make the list refuse every
    // station of the next import as already stored.
    fs::remove_all(Folder);
    useFolder(Folder);
    // Opened and closed at once just for the tables: importReference creates none and opens the
    // file without SQLITE_OPEN_CREATE.
    TDM dm;
}

// The time taken around this call covers opening and closing the data module as well as the
// writing. The collected entries point to records owned by dm, so the document has to be finished
// while dm is still open.
std::string exportOurs(const fs::path& Folder)
{
    useFolder(Folder);
    TDM dm;
    std::string out;
    WriteStationsJson(CollectStations(*dm.TvBroadcastItems(), *dm.TvLocalAreaItems()), out);
    return out;
}

// Writes the members in the order of TStationsJsonWriter::Add, but passes the texts on as SQLite
// gives them, with no code page conversion and no "...Bytes" members.
std::string exportReference(const fs::path& Folder)
{
    sqlite3* db = nullptr;
    check(sqlite3_open_v2((Folder / "Pemvik.mdb").c_str(), &db, SQLITE_OPEN_READONLY, nullptr), db, "open");
    // One read transaction over both queries, so that regions and channels come from the same
    // state of the file.
    check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db, "begin");
    std::unordered_map<std::string, std::string> regions;
    sqlite3_stmt* st = nullptr;
    check(sqlite3_prepare_v2(db, "SELECT AreaStr, Name FROM TVLocalArea", -1, &st, nullptr), db, "areas");
    // try_emplace keeps the first name read for a code and ignores later ones, the same rule as
    // TRegionNames.
    while (sqlite3_step(st) == SQLITE_ROW)
        regions.try_emplace(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                            reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
    sqlite3_finalize(st);
    std::string sql = "SELECT ";
    // Comparing the pointers is enough to find the last column, as c is copied from this very
    // array.
    for (const char* c : kColumns)
        sql += std::string(c) + (c == kColumns[16] ? " FROM TVChannel" : ",");
    check(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), db, "channels");
    std::string out = "{\"format\":\"pemvik-stations\",\"version\":1,\"stations\":[";
    bool first = true;
    // The view points into memory SQLite owns and is good only until the next step, so each text
    // is copied into out while its row is current.
    auto text = [&](int col) { return std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(st, col)),
                                                       static_cast<std::size_t>(sqlite3_column_bytes(st, col))); };
    auto integer = [&](const char* key, int col) {
        out += ",\"";
        out += key;
        out += "\":" + std::to_string(sqlite3_column_int(st, col));
    };
    auto flag = [&](const char* key, int col) {
        out += ",\"";
        out += key;
        out += sqlite3_column_int(st, col) ? "\":true" : "\":false";
    };
    auto str = [&](const char* key, std::string_view value) {
        out += ",\"";
        out += key;
        out += "\":";
        AppendJsonString(value, out);
    };
    while (sqlite3_step(st) == SQLITE_ROW) {
        out += first ? "\n{" : ",\n{";
        first = false;
        out += "\"kind\":";
        AppendJsonString(KindName(sqlite3_column_int(st, 5)), out);
        integer("mode", 5);
        str("region", text(6));
        const auto region = regions.find(std::string(text(6)));
        str("regionName", region == regions.end() ? std::string_view() : std::string_view(region->second));
        str("name", text(2));
        integer("channel", 0);
        integer("channelEx", 1);
        flag("enabled", 3);
        integer("pageNo", 4);
        integer("extensionIndex", 7);
        flag("extended", 8);
        integer("extendTime", 9);
        flag("useTvGuide", 10);
        flag("useCsAnalog", 11);
        flag("useCsDigital", 12);
        flag("useBsDigital", 13);
        flag("bsAnalog", 14);
        integer("indexNo", 15);
        str("genre", text(16));
        out += '}';
    }
    out += "\n]}\n";
    // The statement has to go before the connection: sqlite3_close refuses to close while one is
    // still open.
    sqlite3_finalize(st);
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
    sqlite3_close(db);
    return out;
}

// Of our import: the time spent reading and checking the file.
double readSeconds = 0;

// Reads and checks the whole text before the database is opened, and times that part on its own;
// the caller's time covers both parts. Only added stations are returned, so a refused one shows up
// in main as a count that is too low.
int importOurs(const fs::path& Folder, const std::string& Json)
{
    const auto start = std::chrono::steady_clock::now();
    TStationsRead read = ReadStationsJson(Json);
    readSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!read.Ok) {
        std::fprintf(stderr, "import: %s\n", DescribeImportError(read.Error).c_str());
        std::exit(1);
    }
    useFolder(Folder);
    TDM dm;
    return ImportStations(*dm.TvBroadcastItems(), read.Stations).Added;
}

int importReference(const fs::path& Folder, const std::string& Json)
{
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(Json));
    const QJsonArray stations = doc.object().value(QStringLiteral("stations")).toArray();
    sqlite3* db = nullptr;
    check(sqlite3_open_v2((Folder / "Pemvik.mdb").c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), db, "open");
    // Takes the write lock at once instead of at the first insert. The one transaction also means
    // one commit for all rows, not one for each.
    check(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), db, "begin");
    std::string sql = "INSERT INTO TVChannel(";
    // The number of question marks must equal the number of columns.
    for (const char* c : kColumns)
        sql += std::string(c) + (c == kColumns[16] ? ") VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)" : ",");
    sqlite3_stmt* st = nullptr;
    check(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), db, "insert");
    // Key i fills column i of kColumns: "mode", at place 5, goes to ModeInt.
    static const char* const keys[] = {"channel", "channelEx", "name", "enabled", "pageNo", "mode", "region",
                                       "extensionIndex", "extended", "extendTime", "useTvGuide", "useCsAnalog",
                                       "useCsDigital", "useBsDigital", "bsAnalog", "indexNo", "genre"};
    int added = 0;
    for (const QJsonValue& v : stations) {
        const QJsonObject s = v.toObject();
        for (int i = 0; i < 17; ++i) {
            const QJsonValue value = s.value(QLatin1String(keys[i]));
            if (value.isString()) {
                const QByteArray utf8 = value.toString().toUtf8();
                // SQLite has to copy the text, because utf8 is gone at the end of this block,
                // before the step that uses it.
                sqlite3_bind_text(st, i + 1, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
            } else if (value.isBool()) {
                sqlite3_bind_int(st, i + 1, value.toBool() ? 1 : 0);
            } else {
                // Numbers come here, and so does a member that is absent, which is stored as 0.
                sqlite3_bind_int(st, i + 1, value.toInt());
            }
        }
        check(sqlite3_step(st), db, "step");
        // Makes the statement ready for the next row. The old bindings stay, but the loop above
        // sets all 17 again.
        sqlite3_reset(st);
        ++added;
    }
    sqlite3_finalize(st);
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
    sqlite3_close(db);
    return added;
}

// Uses the steady clock, so a change of the system time during a round does not distort the
// result.
double seconds(const std::function<void()>& Work)
{
    const auto start = std::chrono::steady_clock::now();
    Work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Takes copies because it sorts them. Both lists must have the same length and at least one entry.
void report(const char* What, std::vector<double> Ours, std::vector<double> Reference)
{
    std::vector<double> ratios;
    // The ratios are taken before sorting, while equal places still mean the same round. With ours
    // 2 and 3 s against 4 and 1 s they are 0.5 and 3; after sorting they would wrongly be 2 and
    // 0.75.
    for (std::size_t i = 0; i < Ours.size(); ++i)
        ratios.push_back(Ours[i] / Reference[i]);
    std::sort(ratios.begin(), ratios.end());
    std::sort(Ours.begin(), Ours.end());
    std::sort(Reference.begin(), Reference.end());
    // The middle of 5 rounds is the third value; for an even number it is the upper of the two
    // middle ones, also the third of 4.
    const std::size_t mid = ratios.size() / 2;
    std::printf("%s: ours median %.3f s, reference median %.3f s; ratio min %.2f median %.2f max %.2f\n", What,
                Ours[mid], Reference[mid], ratios.front(), ratios[mid], ratios.back());
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--make") {
        const fs::path dir(argv[2]);
        fillSource(dir / "source");
        const std::string json = exportOurs(dir / "source");
        std::FILE* f = std::fopen((dir / "stations.json").c_str(), "wb");
        // The result of fclose counts too, since buffered bytes may be written only then and a
        // full disk show up that late.
        if (!f || std::fwrite(json.data(), 1, json.size(), f) != json.size() || std::fclose(f) != 0)
            return 1;
        emptyDatabase(dir / "empty");
        ForgetDataFolder();
        return 0;
    }
    // Without an argument 5 rounds are run; a text that is no number reads as 0 and is raised to
    // 1, so report has something to work on.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    // The process number keeps two runs at the same time out of each other's files.
    const fs::path work = fs::temp_directory_path() / ("pemvik-exchange-bench-" + std::to_string(::getpid()));
    fs::create_directories(work);
    fillSource(work / "source");
    const std::string json = exportOurs(work / "source");
    // A rough test that the reference found the rows: with none it would write only the head and
    // the end, far below half of our size. The sizes need not be equal.
    if (exportReference(work / "source").size() < json.size() / 2) {
        std::fprintf(stderr, "the reference export is not comparable\n");
        return 1;
    }

    std::vector<double> exportOur, exportRef, importOur, importRef;
    for (int r = 0; r < rounds; ++r) {
        // Alternate which side goes first, so that neither always finds the file cached.
        const bool oursFirst = r % 2 == 0;
        // Filled by the lambdas below, whichever runs first, and used again for the import once
        // the export times are stored.
        double a = 0, b = 0;
        auto ours = [&] { a = seconds([&] { exportOurs(work / "source"); }); };
        auto ref = [&] { b = seconds([&] { exportReference(work / "source"); }); };
        oursFirst ? (ours(), ref()) : (ref(), ours());
        exportOur.push_back(a);
        exportRef.push_back(b);

        // Both sides start each round from a new database, made here so that its cost stays out of
        // both times.
        emptyDatabase(work / "ours");
        emptyDatabase(work / "reference");
        int addedOurs = 0, addedRef = 0;
        auto iOurs = [&] { a = seconds([&] { addedOurs = importOurs(work / "ours", json); }); };
        auto iRef = [&] { b = seconds([&] { addedRef = importReference(work / "reference", json); }); };
        oursFirst ? (iOurs(), iRef()) : (iRef(), iOurs());
        // A side that stored fewer rows did less work, so its time would mean nothing; the run
        // ends before such a round is recorded.
        if (addedOurs != kStations || addedRef != kStations) {
            std::fprintf(stderr, "import stored %d and %d rows\n", addedOurs, addedRef);
            return 1;
        }
        importOur.push_back(a);
        importRef.push_back(b);
        std::printf("round %d: export %.3f / %.3f s, import %.3f (reading the file %.3f) / %.3f s\n", r + 1,
                    exportOur.back(), exportRef.back(), importOur.back(), readSeconds, importRef.back());
        std::fflush(stdout);
    }
    report("export 100,000 stations", exportOur, exportRef);
    report("import 100,000 stations", importOur, importRef);
    ForgetDataFolder();
    fs::remove_all(work);
    return 0;
}
