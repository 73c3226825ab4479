// The floor of a JSON export: a bare sqlite3 loop that writes the same JSON
// document as `pemvik --export json FILE` while it reads the rows, set
// against the program as a process by scripts/bench.sh (CPU of the whole
// process).
//
//   pemvik_exchange_bench_ExportFloor DATABASE FILE
//
// It opens DATABASE read-only, reads TVLocalArea into a map, then every
// TVChannel row (the same 17 columns) in one transaction, and writes each
// station's members in the program's order and escaping through one stdio
// buffer. Texts are written as stored (UTF-8); the program's bench data
// holds no bytes that UTF-8 cannot carry.

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unordered_map>

namespace {

[[noreturn]] void fail(const char* What, sqlite3* Db)
{
    std::fprintf(stderr, "ExportFloor: %s: %s\n", What, sqlite3_errmsg(Db));
    std::exit(1);
}

void appendString(std::string_view Text, std::string& Out)
{
    static constexpr char hex[] = "0123456789abcdef";
    Out += '"';
    for (char c : Text) {
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
        case '"': Out += "\\\""; break;
        case '\\': Out += "\\\\"; break;
        case '\n': Out += "\\n"; break;
        case '\r': Out += "\\r"; break;
        case '\t': Out += "\\t"; break;
        default:
            if (u < 0x20) {
                Out += "\\u00";
                Out += hex[u >> 4];
                Out += hex[u & 0xf];
            } else {
                Out += c;
            }
        }
    }
    Out += '"';
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s DATABASE FILE\n", argv[0]);
        return 2;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        fail("open", db);
    std::FILE* out = std::fopen(argv[2], "wb");
    if (!out) {
        std::perror(argv[2]);
        return 1;
    }
    if (sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
        fail("begin", db);
    std::unordered_map<std::string, std::string> regions;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT AreaStr, Name FROM TVLocalArea", -1, &st, nullptr) != SQLITE_OK)
        fail("areas", db);
    while (sqlite3_step(st) == SQLITE_ROW)
        regions.try_emplace(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                            reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
    sqlite3_finalize(st);
    if (sqlite3_prepare_v2(db,
                           "SELECT ChannelNo, ChannelEx, Name, Enabled, PageNo, ModeInt, AreaStr, ExtensionIndex, "
                           "Extended, ExtendTime, UseTvGuide, UseCsAnalog, UseCsDigital, UseBsDigital, BsAnalog, "
                           "IndexNo, GenreName FROM TVChannel",
                           -1, &st, nullptr) != SQLITE_OK)
        fail("channels", db);
    static const char* const kinds[] = {"terrestrial", "bs", "cs", "e2", "catv"};
    std::string row;
    auto text = [&](int col) {
        const char* t = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
        return t ? std::string_view(t, static_cast<std::size_t>(sqlite3_column_bytes(st, col))) : std::string_view();
    };
    auto integer = [&](const char* key, int col) {
        row += ",\"";
        row += key;
        row += "\":";
        row += std::to_string(sqlite3_column_int(st, col));
    };
    auto flag = [&](const char* key, int col) {
        row += ",\"";
        row += key;
        row += sqlite3_column_int(st, col) ? "\":true" : "\":false";
    };
    auto str = [&](const char* key, std::string_view value) {
        row += ",\"";
        row += key;
        row += "\":";
        appendString(value, row);
    };
    std::fputs("{\"format\":\"pemvik-stations\",\"version\":1,\"stations\":[", out);
    bool first = true;
    while (sqlite3_step(st) == SQLITE_ROW) {
        row.assign(first ? "\n{" : ",\n{");
        first = false;
        const int mode = sqlite3_column_int(st, 5);
        row += "\"kind\":";
        appendString(mode >= 0 && mode < 5 ? kinds[mode] : "other", row);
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
        row += '}';
        std::fwrite(row.data(), 1, row.size(), out);
    }
    std::fputs("\n]}\n", out);
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return std::fclose(out) == 0 ? 0 : 1;
}
