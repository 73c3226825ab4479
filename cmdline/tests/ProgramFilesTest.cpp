// The built program against hostile paths and files: a data folder path of
// any bytes stores into exactly the named folder, an import file without
// bounds is refused, and an export that fails says why and keeps the old file.

#include "cmdline/tests/ProgramRun.h"
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using programrun::Result;

// Drives the built program through /bin/sh and checks exit status, output and the files left on
// disk. The tests build command lines from "$P" and shellWord(), which turns any bytes into printf
// escapes; shell() runs a line and hands back a Result. filesUnder() then lists what a run left,
// so a stray file shows up as well as a missing one. SmallDisk mounts a tiny tmpfs for the exports
// that have to run out of room. oneLine() rejects an empty Err first, because size() - 1 would
// wrap to npos and equal the failed find().
bool oneLine(const Result& r) { return !r.Err.empty() && r.Err.find('\n') == r.Err.size() - 1; }

// Runs a shell line with the program as "$P", so that arguments can hold any
// bytes (printf '\377' and the like) and output can go to any file.
Result shell(const std::string& Line, const std::string& Language = "C.UTF-8")
{
    // The line runs under sh -c, so Status is that of the last command, here the program itself. P
    // goes in through the environment, which lets "$P" expand to the program's path without any
    // quoting of that path.
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("LC_ALL"), QString::fromStdString(Language));
    env.insert(QStringLiteral("P"), QStringLiteral(PEMVIK_PROGRAM));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QString::fromStdString(Line)});
    // A read that waits on a pipe forever ends here as a failure.
    return programrun::finish(p, 30000, Line);
}

// A shell word holding exactly Bytes.
std::string shellWord(const std::string& Bytes)
{
    // QString::fromStdString() in shell() expects UTF-8, so raw bytes such as 0xff would not
    // survive in the line. As escapes the word is plain ASCII: 0xff becomes \377, from 3, 7 and 7.
    // Escaping all bytes also means that quotes, percent signs and backslashes need no care of
    // their own. Bytes must not end in a newline, since command substitution drops trailing ones,
    // and cannot hold a NUL.
    std::string out = "\"$(printf '";
    static constexpr char octal[] = "01234567";
    for (unsigned char c : Bytes) {
        out += '\\';
        out += octal[(c >> 6) & 7];
        out += octal[(c >> 3) & 7];
        out += octal[c & 7];
    }
    return out + "')\"";
}

// Gives the paths relative to Folder of everything that is not a directory, so folders made along
// the way do not count. The iterator throws if Folder does not exist: a caller that expects an
// empty set still needs the folder to be there.
std::set<std::string> filesUnder(const fs::path& Folder)
{
    std::set<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(Folder))
        if (!e.is_directory())
            out.insert(fs::relative(e.path(), Folder).string());
    return out;
}

// Also the head of the files around the size limit, which are this text padded to the wanted
// length.
const char* const kOneStation = R"({"format":"pemvik-stations","version":1,"stations":[
{"kind":"bs","name":"BS one","channel":101}
]})";

// Zero or fewer Times gives an empty string.
std::string repeated(const std::string& Text, int Times)
{
    std::string out;
    for (int i = 0; i < Times; ++i)
        out += Text;
    return out;
}

// dir_ has to stay declared ahead of xdg_, whose initializer reads dir_.path(); members are built
// in the order of declaration and destroyed in reverse.
class ProgramFiles : public ::testing::Test {
protected:
    ProgramFiles() { testsupport::ensureCoreApplication(); }
    testsupport::TempDir dir_;
    testsupport::EnvValue xdg_{"XDG_DATA_HOME", (dir_.path() / "xdg").string()};
    std::string path(const std::string& Name) const { return (dir_.path() / Name).string(); }
};

// An import followed by an export on the same odd path: the first must create the database there,
// the second must find it again.
TEST_F(ProgramFiles, TheDataFolderIsAPathOfAnyBytes)
{
    const std::string station = path("one.json");
    testsupport::writeFile(station, kOneStation);
    const std::string root = path("data");
    // Three such parts pass 600 bytes in total while each name stays below the usual limit of 255,
    // so it is the length of the whole path that is put to the test.
    const std::string longPart(200, 'y');
    struct Folder {
        const char* Label;
        std::string Path;
        bool Usable;
    };
    // The second path holds what would be a setting of its own if the path were pasted unquoted
    // into a connection string: the data would then land in root/hijack.mdb, and the comparison of
    // files below would show it. The slashes inside it just make deeper folders.
    const Folder cases[] = {
        {"semicolon", root + "/semi;colon", true},
        {"a second data source", root + "/x;Data Source=" + root + "/hijack.mdb;y", true},
        {"equals sign", root + "/a=b", true},
        {"quotes", root + "/q\"uo'te", true},
        {"blanks", root + "/ blank and blank ", true},
        {"bytes that are no UTF-8", root + "/bad\xff\xfe", true},
        {"longer than SQLite opens", root + "/" + longPart + "/" + longPart + "/" + longPart, false},
    };
    for (const Folder& c : cases) {
        SCOPED_TRACE(c.Label);
        std::error_code ec;
        // Files of the case before would spoil the exact comparison below. On the first round
        // there is nothing to remove, which is no error.
        fs::remove_all(root, ec);
        const Result imported = shell("\"$P\" --data-dir " + shellWord(c.Path) + " --import " + shellWord(station));
        const Result exported = shell("\"$P\" --data-dir " + shellWord(c.Path) + " --export tsv");
        if (c.Usable) {
            // Comparing whole sets catches a second database or a leftover journal, not just a
            // missing file.
            EXPECT_EQ(imported.Status, 0) << imported;
            // Exactly the named file, and nothing beside it.
            EXPECT_EQ(filesUnder(root), std::set<std::string>{fs::relative(c.Path + "/Pemvik.mdb", root).string()});
            EXPECT_EQ(exported.Status, 0) << exported;
            EXPECT_NE(exported.Out.find("\tBS one\t101\n"), std::string::npos) << exported;
        } else {
            // Both directions have to fail in the same way, naming the full path of the database
            // file.
            for (const Result& r : {imported, exported}) {
                EXPECT_EQ(r.Status, 1) << r;
                EXPECT_TRUE(oneLine(r)) << r;
                EXPECT_NE(r.Err.find(c.Path + "/Pemvik.mdb"), std::string::npos) << "names the file: " << r;
            }
            // Folders created before the failure may stay; a file may not.
            EXPECT_TRUE(filesUnder(root).empty());
        }
    }
}

TEST_F(ProgramFiles, AnImportWithoutBoundsStoresNothing)
{
    const std::string data = path("data");
    const auto station = [](const std::string& Name) {
        return std::string(R"({"format":"pemvik-stations","version":1,"stations":[
{"kind":"bs","name":"BS one","channel":101},
{"kind":"bs","name":)") +
               Name + R"(,"channel":102}
]})";
    };
    // Opening a pipe for reading normally blocks until somebody opens it for writing. The program
    // has to look at the kind of file first, or the run lasts until shell() gives up after 30
    // seconds.
    const std::string fifo = path("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string large = path("large.json");
    {
        // Valid JSON that ends past the limit: blanks after the stations.
        testsupport::writeFile(large, kOneStation);
        // 67,108,865 bytes, one past the limit; limit.json further down has exactly 67,108,864 and
        // must be accepted.
        fs::resize_file(large, (64u << 20) + 1);
    }
    // Either File names something that exists already, or it is empty and Content is written out
    // for the case.
    struct Case {
        const char* Label;
        std::string File;     // or
        std::string Content;  // written to a file of its own
        std::string Fragment;
    };
    const Case cases[] = {
        {"over 64 MiB", large, {}, "too large (at most 64 MiB)"},
        {"an endless device", "/dev/zero", {}, "not a regular file"},
        {"a pipe nobody writes to", fifo, {}, "not a regular file"},
        {"a folder", data, {}, "not a regular file"},
        {"a name of 65 characters", {}, station("\"" + std::string(65, 'n') + "\""),
         "line 3 stations[1].name: too long (at most 64 characters)"},
        {"a name of 65 bytes as stored", {}, station("\"x\",\"nameBytes\":\"" + repeated("QUFB", 21) + "QUE=\""),
         "line 3 stations[1].nameBytes: too long"},
        {"a NUL", {}, station(R"("A\u0000B")"), "line 3 stations[1].name: holds a NUL character"},
        {"a lone surrogate", {}, station(R"("\ud800x")"), "line 3 stations[1].name: holds a lone surrogate"},
        {"a lone low surrogate", {}, station(R"("x\udc00")"), "line 3 stations[1].name: holds a lone surrogate"},
        {"a region longer than its column", {}, station(R"("B","region":"123456789")"),
         "line 3 stations[1].region: too long (at most 8 characters)"},
    };
    // The folder case needs data to exist, as the file to import. It is the data folder of all the
    // runs here too.
    fs::create_directories(data);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        std::string file = c.File;
        if (file.empty()) {
            file = path("case.json");
            testsupport::writeFile(file, c.Content);
        }
        const Result r = shell("\"$P\" --data-dir " + shellWord(data) + " --import " + shellWord(file));
        EXPECT_EQ(r.Status, 1) << r;
        EXPECT_TRUE(oneLine(r)) << r;
        EXPECT_NE(r.Err.find(c.Fragment), std::string::npos) << r;
        EXPECT_NE(r.Err.find("nothing was added"), std::string::npos) << r;
        // The cases share one data folder, so a database made by one would fail the later ones as
        // well.
        EXPECT_FALSE(fs::exists(data + "/Pemvik.mdb")) << "nothing stored, not even an empty file";
    }
    // The largest file accepted is read whole.
    const std::string limit = path("limit.json");
    testsupport::writeFile(limit, kOneStation);
    fs::resize_file(limit, 64u << 20);
    {
        // Blanks instead of the NULs of the resize: still valid JSON.
        FILE* f = std::fopen(limit.c_str(), "r+b");
        ASSERT_NE(f, nullptr);
        // Starts right behind the closing brace, leaving the stations as written. The mode "r+b"
        // matters: opening with "wb" would cut the file to nothing.
        std::fseek(f, static_cast<long>(std::string(kOneStation).size()), SEEK_SET);
        const std::string blanks(1 << 20, ' ');
        // min() trims the last block so that the file does not grow past 64 MiB: 63 full blocks of
        // 1 MiB, then one that is shorter by the length of kOneStation.
        for (std::size_t at = std::string(kOneStation).size(); at < (64u << 20); at += blanks.size())
            std::fwrite(blanks.data(), 1, std::min(blanks.size(), (64u << 20) - at), f);
        std::fclose(f);
    }
    const Result accepted = shell("\"$P\" --data-dir " + shellWord(data) + " --import " + shellWord(limit));
    EXPECT_EQ(accepted.Status, 0) << accepted;
    EXPECT_EQ(accepted.Out, "1 added, 0 already stored\n") << accepted;
}

// A small file system that is full, or fills during the write; root may
// mount one, others skip these cases.
class SmallDisk {
public:
    // A refused mount does not throw. It leaves an ordinary folder behind, so check mounted()
    // before calling fill(), which would otherwise write to the real disk.
    SmallDisk(const fs::path& Where, const char* Size) : where_(Where)
    {
        fs::create_directories(Where);
        const std::string options = std::string("size=") + Size;
        mounted_ = ::mount("tmpfs", Where.c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    ~SmallDisk()
    {
        // Unmounts just what this object mounted. MNT_DETACH takes the mount out of the tree even
        // while something still has it open. A SmallDisk local to a test ends before the fixture,
        // so the mount is gone by the time dir_ is destroyed.
        if (mounted_)
            ::umount2(where_.c_str(), MNT_DETACH);
    }
    // A copy would unmount the same place a second time.
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool mounted() const { return mounted_; }
    // Fills it, leaving Free bytes or fewer.
    void fill(std::size_t Free) const
    {
        FILE* f = std::fopen((where_ / "filler").c_str(), "wb");
        const std::string block(1024, 'f');
        // Flushing after each 1 KiB block matters: bytes still in the stdio buffer would not show
        // in available(), and the loop would run past Free. A write or flush that fails, as on a
        // full disk, ends the loop too.
        while (std::fwrite(block.data(), 1, block.size(), f) == block.size() && std::fflush(f) == 0) {
            if (available() <= Free)
                break;
        }
        std::fclose(f);
    }
    std::size_t available() const { return fs::space(where_).available; }

private:
    fs::path where_;
    bool mounted_ = false;
};

// The database lies in data, outside the small disks, so lack of room can hit the export file but
// not the reading of stations.
TEST_F(ProgramFiles, AFailedExportSaysWhyAndKeepsTheEarlierFile)
{
    const std::string data = path("data");
    // Enough stations that the export outgrows a few free kilobytes.
    std::string many = R"({"format":"pemvik-stations","version":1,"stations":[)";
    // The 400 entries come to about 19,800 bytes of text, more than the 16 KiB that the check on
    // the filling disk allows to be free.
    for (int i = 0; i < 400; ++i)
        many += std::string(i ? "," : "") + "\n{\"kind\":\"bs\",\"name\":\"station " + std::to_string(i) +
                "\",\"channel\":" + std::to_string(i) + "}";
    many += "\n]}";
    testsupport::writeFile(path("many.json"), many);
    ASSERT_EQ(shell("\"$P\" --data-dir " + shellWord(data) + " --import " + shellWord(path("many.json"))).Status, 0);

    SmallDisk full(path("full"), "64k");
    SmallDisk filling(path("filling"), "64k");
    // Both are needed, since fill() on a plain folder would eat the real disk. If just one was
    // mounted, its destructor still unmounts it on the way out.
    if (!full.mounted() || !filling.mounted())
        GTEST_SKIP() << "a tmpfs cannot be mounted here (not root)";
    // The earlier file goes in before fill(), while there is still room for it.
    testsupport::writeFile(path("full") + "/out.json", "earlier");
    full.fill(0);
    testsupport::writeFile(path("filling") + "/out.json", "earlier");
    // Leaves some room, unlike the disk above, so that the export can begin and then run out
    // partway.
    filling.fill(8 * 1024);
    ASSERT_LT(filling.available(), 16u * 1024);

    struct Case {
        const char* Label;
        std::string Line;
        std::string Language;
        std::string Fragment;
        std::string KeptFile;  // the earlier file that must stay as it was
    };
    const std::string p = "\"$P\" --data-dir " + shellWord(data);
    // These are whole shell lines, not argument lists, because the /dev/full case needs a
    // redirection; writes to that device fail as if the disk were full.
    const Case cases[] = {
        {"a full disk", p + " --export json " + shellWord(path("full") + "/out.json"), "C.UTF-8",
         "no space left on the disk", path("full") + "/out.json"},
        {"a full disk, told in Japanese", p + " --export json " + shellWord(path("full") + "/out.json"), "ja_JP.UTF-8",
         "空き容量", path("full") + "/out.json"},
        {"a disk that fills during the write", p + " --export json " + shellWord(path("filling") + "/out.json"),
         "C.UTF-8", "no space left on the disk", path("filling") + "/out.json"},
        {"standard output on a full device", p + " --export tsv > /dev/full", "C.UTF-8", "no space left on the disk",
         {}},
        {"a folder in the way", p + " --export tsv " + shellWord(data), "C.UTF-8", "not a regular file", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        const Result r = shell(c.Line, c.Language);
        EXPECT_EQ(r.Status, 1) << r;
        EXPECT_TRUE(oneLine(r)) << r;
        EXPECT_NE(r.Err.find(c.Fragment), std::string::npos) << r;
        if (!c.KeptFile.empty()) {
            EXPECT_EQ(testsupport::readFile(c.KeptFile), "earlier");
            // No half-written file left beside it.
            EXPECT_EQ(filesUnder(fs::path(c.KeptFile).parent_path()), (std::set<std::string>{"filler", "out.json"}));
        }
    }
}

TEST_F(ProgramFiles, ExportReadsOnly)
{
    struct Case {
        const char* Label;
        std::string Folder;
        int Status;
        std::string Fragment;  // on standard error, or the output
    };
    const std::string unreadable = path("unreadable");
    // A folder in the database's place makes opening it fail even for root, whom permission bits
    // would not stop.
    fs::create_directories(unreadable + "/Pemvik.mdb");
    const Case cases[] = {
        // No database: an empty list, and no file is made for it.
        {"no database yet", path("empty"), 0, "kind\tregion\tregion_name\tname\tchannel\n"},
        {"the database file is a folder", unreadable, 1, unreadable + "/Pemvik.mdb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        const Result r = shell("\"$P\" --data-dir " + shellWord(c.Folder) + " --export tsv");
        EXPECT_EQ(r.Status, c.Status) << r;
        if (c.Status == 0) {
            EXPECT_EQ(r.Out, c.Fragment) << r;
            // Checked after each export, so that neither format may create the database.
            EXPECT_FALSE(fs::exists(c.Folder + "/Pemvik.mdb"));
        } else {
            EXPECT_TRUE(oneLine(r)) << r;
            EXPECT_NE(r.Err.find(c.Fragment), std::string::npos) << r;
            EXPECT_TRUE(r.Out.empty()) << r;
        }
        // JSON into a file, written as the stations are read: the same answers.
        const std::string file = path("out.json");
        // Both cases write to the same name. A file left by the first would make the second fail
        // its check that none was made.
        fs::remove(file);
        const Result json = shell("\"$P\" --data-dir " + shellWord(c.Folder) + " --export json " + shellWord(file));
        EXPECT_EQ(json.Status, c.Status) << json;
        if (c.Status == 0) {
            EXPECT_EQ(testsupport::readFile(file), "{\"format\":\"pemvik-stations\",\"version\":1,\"stations\":[\n]}\n");
            EXPECT_FALSE(fs::exists(c.Folder + "/Pemvik.mdb"));
        } else {
            EXPECT_TRUE(oneLine(json)) << json;
            EXPECT_NE(json.Err.find(c.Fragment), std::string::npos) << json;
            EXPECT_FALSE(fs::exists(file));
        }
    }
}

}  // namespace
