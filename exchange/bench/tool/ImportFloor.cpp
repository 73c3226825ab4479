// The floor of an import: a bare program that does what `pemvik --import`
// does, without the program's layers, set against it as a process by
// scripts/bench.sh (CPU of the whole process).
//
//   pemvik_exchange_bench_ImportFloor FILE DATABASE
//
// It reads FILE with QJsonDocument inside a QCoreApplication, checks every
// station as the program does (the format and version, each member's type,
// whole 32-bit numbers, a known kind, every text representable in code page
// 932), refuses a station whose key (channel, channelEx, name) is stored
// already or came earlier in the file, and inserts the same 17 columns into
// DATABASE (an existing file with the program's tables, opened as the
// program opens it) with one prepared statement in one transaction. Texts go
// in as UTF-8, as the program stores code page 932 text. Prints the number
// of stations added.

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <iconv.h>
#include <sqlite3.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <unordered_set>

namespace {

[[noreturn]] void fail(const char* What, sqlite3* Db = nullptr)
{
    std::fprintf(stderr, "ImportFloor: %s%s%s\n", What, Db ? ": " : "", Db ? sqlite3_errmsg(Db) : "");
    std::exit(1);
}

// True when UTF-8 text converts to code page 932.
bool isCp932(iconv_t Cd, const QByteArray& Utf8)
{
    char buffer[1024];
    iconv(Cd, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(Utf8.constData());
    std::size_t inLeft = static_cast<std::size_t>(Utf8.size());
    while (inLeft > 0) {
        char* out = buffer;
        std::size_t outLeft = sizeof buffer;
        if (iconv(Cd, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1) && errno != E2BIG)
            return false;
    }
    return true;
}

bool wholeInt(const QJsonValue& V, bool Needed, int& Out)
{
    if (V.isUndefined()) {
        Out = 0;
        return !Needed;
    }
    if (!V.isDouble())
        return false;
    const double d = V.toDouble();
    if (std::floor(d) != d || d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max())
        return false;
    Out = static_cast<int>(d);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s FILE DATABASE\n", argv[0]);
        return 2;
    }
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly))
        fail("cannot read the file");
    const QByteArray bytes = file.readAll();
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    const QJsonObject top = doc.object();
    if (top.value(QLatin1String("format")).toString() != QLatin1String("pemvik-stations") ||
        top.value(QLatin1String("version")).toDouble(-1) != 1 || !top.value(QLatin1String("stations")).isArray())
        fail("not a stations file");
    const QJsonArray stations = top.value(QLatin1String("stations")).toArray();

    sqlite3* db = nullptr;
    if (sqlite3_open_v2(argv[2], &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        fail("open", db);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    sqlite3_busy_timeout(db, 3000);
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        fail("begin", db);

    // The keys already stored.
    std::unordered_set<std::string> keys;
    auto keyOf = [](int No, int Ex, const char* Name, int Size) {
        std::string k = std::to_string(No) + '\x1f' + std::to_string(Ex) + '\x1f';
        k.append(Name, static_cast<std::size_t>(Size));
        return k;
    };
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT ChannelNo, ChannelEx, Name FROM TVChannel", -1, &st, nullptr) != SQLITE_OK)
        fail("select", db);
    while (sqlite3_step(st) == SQLITE_ROW)
        keys.insert(keyOf(sqlite3_column_int(st, 0), sqlite3_column_int(st, 1),
                          reinterpret_cast<const char*>(sqlite3_column_text(st, 2)), sqlite3_column_bytes(st, 2)));
    sqlite3_finalize(st);

    static const char* const columns[] = {"ChannelNo", "ChannelEx", "Name", "Enabled", "PageNo", "ModeInt",
                                          "AreaStr", "ExtensionIndex", "Extended", "ExtendTime", "UseTvGuide",
                                          "UseCsAnalog", "UseCsDigital", "UseBsDigital", "BsAnalog", "IndexNo",
                                          "GenreName"};
    std::string sql = "INSERT INTO TVChannel(";
    for (int i = 0; i < 17; ++i)
        sql += std::string(columns[i]) + (i < 16 ? "," : ") VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
        fail("insert", db);

    static const char* const kinds[] = {"terrestrial", "bs", "cs", "e2", "catv"};
    static const char* const ints[] = {"channel", "channelEx", "pageNo", "extensionIndex", "extendTime", "indexNo"};
    static const int intColumns[] = {0, 1, 4, 7, 9, 15};
    static const char* const flags[] = {"enabled", "extended", "useTvGuide", "useCsAnalog",
                                        "useCsDigital", "useBsDigital", "bsAnalog"};
    static const int flagColumns[] = {3, 8, 10, 11, 12, 13, 14};
    static const char* const texts[] = {"name", "region", "genre"};
    static const int textColumns[] = {2, 6, 16};
    iconv_t cd = iconv_open("CP932", "UTF-8");
    int added = 0;
    for (const QJsonValue& v : stations) {
        if (!v.isObject())
            fail("a station is not an object");
        const QJsonObject s = v.toObject();
        int mode = -1;
        if (s.contains(QLatin1String("mode"))) {
            if (!wholeInt(s.value(QLatin1String("mode")), true, mode))
                fail("mode");
        } else {
            const QByteArray kind = s.value(QLatin1String("kind")).toString().toUtf8();
            for (int m = 0; m < 5; ++m)
                if (kind == kinds[m])
                    mode = m;
            if (mode < 0)
                fail("kind");
        }
        sqlite3_bind_int(st, 6, mode);
        int values[6];
        for (int i = 0; i < 6; ++i) {
            if (!wholeInt(s.value(QLatin1String(ints[i])), i == 0, values[i]))
                fail(ints[i]);
            if (i == 1 && s.value(QLatin1String(ints[i])).isUndefined())
                values[i] = -1;
            sqlite3_bind_int(st, intColumns[i] + 1, values[i]);
        }
        for (int i = 0; i < 7; ++i) {
            const QJsonValue f = s.value(QLatin1String(flags[i]));
            if (!f.isUndefined() && !f.isBool())
                fail(flags[i]);
            sqlite3_bind_int(st, flagColumns[i] + 1, f.toBool() ? 1 : 0);
        }
        QByteArray name;
        for (int i = 0; i < 3; ++i) {
            const QJsonValue t = s.value(QLatin1String(texts[i]));
            if ((i == 0 && t.isUndefined()) || (!t.isUndefined() && !t.isString()))
                fail(texts[i]);
            const QByteArray utf8 = t.toString().toUtf8();
            if (!isCp932(cd, utf8))
                fail("not code page 932");
            sqlite3_bind_text(st, textColumns[i] + 1, utf8.constData(), static_cast<int>(utf8.size()),
                              SQLITE_TRANSIENT);
            if (i == 0)
                name = utf8;
        }
        if (!keys.insert(keyOf(values[0], values[1], name.constData(), static_cast<int>(name.size()))).second) {
            sqlite3_clear_bindings(st);
            continue;
        }
        if (sqlite3_step(st) != SQLITE_DONE)
            fail("step", db);
        sqlite3_reset(st);
        ++added;
    }
    iconv_close(cd);
    sqlite3_finalize(st);
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        fail("commit", db);
    sqlite3_close(db);
    std::printf("%d\n", added);
    return 0;
}
