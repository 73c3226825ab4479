// The window follows changes that other programs make to its database file:
// an import by a second program process, and rows deleted with SQL behind
// its back, show in the ticks and the channel panel within two seconds.

#include "app/FormLindoraUnit.h"
#include "app/FrameConfigStationsUnit.h"
#include "app/FrameConfigTvUnit.h"
#include "app/tests/support/AppTest.h"
#include "db/FolderLib.h"
#include "platform/core/CodePage.h"
#include "platform/widgets/CheckLst.h"
#include "platform/widgets/ComCtrls.h"

#include <QProcess>

#include <chrono>
#include <fstream>
#include <set>
#include <string>
#include <vector>

using namespace apptest;
using namespace std::chrono_literals;

namespace {

class StoreFollow : public AppTest {
protected:
    TFrameConfigStations* bs() const { return frame()->FrameBS; }

    // The names the BS list shows ticked.
    std::set<std::string> tickedNames() const
    {
        std::set<std::string> names;
        const std::vector<std::string> shown = texts(bs()->ChkLbox);
        const std::vector<bool> ticked = ticks(bs()->ChkLbox);
        for (std::size_t i = 0; i < shown.size(); ++i)
            if (ticked[i])
                names.insert(Cp932ToUtf8Lossy(shown[i]));
        return names;
    }

    std::set<std::string> storedNames() const
    {
        std::set<std::string> names;
        for (const auto& row : sql("SELECT Name FROM TVChannel"))
            names.insert(row.at(0));
        return names;
    }

    // The window shows what is stored: ticks and panel rows.
    bool showsStored() const
    {
        return tickedNames() == storedNames() && channelRows() == static_cast<int>(storedNames().size());
    }
};

TEST_F(StoreFollow, ChangesOfOtherProgramsShowWithinTwoSeconds)
{
    openWindow();
    PUMP_UNTIL(isShown(bs()->TSList));
    ASSERT_TRUE(storedNames().empty());

    // Three stations of the BS list, imported by a second program process.
    const auto rows = testsupport::DemoSite::dump("3001");
    ASSERT_GE(rows.size(), 3u);
    std::string json = R"({"format":"pemvik-stations","version":1,"stations":[)";
    for (std::size_t i = 0; i < 3; ++i) {
        json += i ? "," : "";
        json += R"({"kind":"bs","name":")" + Cp932ToUtf8Lossy(testsupport::fromHex(rows[i].at(3))) +
                R"(","channel":)" + rows[i].at(1) + "}";
    }
    json += "]}";
    const std::string file = (data.path() / "stations.json").string();
    std::ofstream(file) << json;
    QProcess import;
    import.start(QStringLiteral(PEMVIK_PROGRAM),
                 {QStringLiteral("--data-dir"), QString::fromStdString(GetDataFolder()), QStringLiteral("--import"),
                  QString::fromStdString(file)});
    ASSERT_TRUE(import.waitForFinished(30000));
    ASSERT_EQ(import.exitCode(), 0) << import.readAllStandardError().toStdString();
    ASSERT_EQ(storedNames().size(), 3u);
    EXPECT_TRUE(testsupport::pumpUntil([&] { return showsStored(); }, 2s))
        << tickedNames().size() << " ticked, " << channelRows() << " panel rows";

    // Rows deleted with SQL behind the window's back.
    exec("DELETE FROM TVChannel WHERE rowid = (SELECT MIN(rowid) FROM TVChannel);");
    ASSERT_EQ(storedNames().size(), 2u);
    EXPECT_TRUE(testsupport::pumpUntil([&] { return showsStored(); }, 2s))
        << tickedNames().size() << " ticked, " << channelRows() << " panel rows";
}

}  // namespace
