// The notes of the reading and error pages against the demo listing site: how
// much has arrived while a list is read, and why a download failed.

#include "app/DownloadStatus.h"
#include "app/FormLindoraUnit.h"
#include "app/FrameConfigAreaUnit.h"
#include "app/FrameConfigTvUnit.h"
#include "app/Sjis.h"
#include "app/tests/support/AppTest.h"
#include "platform/widgets/ComCtrls.h"
#include "platform/widgets/Panel.h"
#include "platform/widgets/StdCtrls.h"

#include <QRegularExpression>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <ostream>
#include <set>

using namespace apptest;

namespace {

class DownloadNotes : public AppTest {
protected:
    explicit DownloadNotes(std::vector<std::string> siteOptions = {}) : AppTest(std::move(siteOptions)) {}

    std::string errorNote() const { return area()->ErrorNote->Text().toStdString(); }
    std::string hostPort() const { return site->host(); }
};

TEST_F(DownloadNotes, TheReadingPageCountsTheBytesAsTheyArrive)
{
    // Small pieces, so that the region page arrives in many reads.
    site->control("trickle=256");
    openWindow();
    ASSERT_TRUE(isShown(area()->TSRead));
    EXPECT_EQ(area()->PanelRead->Caption(), Sjis("情報取得中"));
    std::set<qint64> seen;
    // The first note is the connect; once bytes come, the note counts them.
    const QString first = area()->ReadNote->Text();
    EXPECT_TRUE(first.startsWith(QString::fromStdString(hostPort()) + QStringLiteral(" に接続中（")))
        << first.toStdString();
    const QRegularExpression bytes(QStringLiteral("受信中: (\\d+) バイト（\\d+ 秒）"));
    PUMP_UNTIL(([&] {
        const QString note = area()->ReadNote->Text();
        EXPECT_TRUE(note.startsWith(QString::fromStdString(hostPort()))) << note.toStdString();
        const auto match = bytes.match(note);
        if (match.hasMatch())
            seen.insert(match.captured(1).toLongLong());
        else
            EXPECT_TRUE(seen.empty() && note.contains(QStringLiteral("接続中"))) << note.toStdString();
        return isShown(area()->TSList);
    }()));
    // Growing counts while the page came in.
    EXPECT_GE(seen.size(), 3u);
}

struct FailureCase {
    const char* name;
    std::vector<std::string> siteOptions;  // the site's fault
    const char* words;                     // what the note must say
};

void PrintTo(const FailureCase& c, std::ostream* os)
{
    *os << c.name;
}

class DownloadFailures : public DownloadNotes, public ::testing::WithParamInterface<FailureCase> {
protected:
    DownloadFailures() : DownloadNotes(GetParam().siteOptions) {}
};

TEST_P(DownloadFailures, TheErrorPageSaysWhyUnderItsText)
{
    openWindow();
    PUMP_UNTIL(isShown(area()->TSError));
    EXPECT_EQ(area()->Panel1->Caption(), Sjis("地域情報を取得できませんでした"));
    EXPECT_NE(errorNote().find(GetParam().words), std::string::npos) << errorNote();
    EXPECT_NE(errorNote().find(hostPort()), std::string::npos) << errorNote();
    EXPECT_TRUE(area()->BtnRetry->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Faults, DownloadFailures,
                         ::testing::Values(FailureCase{"NoMarkers", {"--no-markers"}, "ページの形式が違います"},
                                           FailureCase{"Status500", {"--status", "500"}, "エラー 500"},
                                           FailureCase{"Closed", {"--fail-first", "1000000", "--fail-with", "close"},
                                                       "応答がありません"}),
                         [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST_F(DownloadNotes, ARefusedConnectionIsNamedWithItsHostAndPort)
{
    // A port that was free a moment ago and has no listener now.
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(probe, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length), 0);
    ::close(probe);
    const std::string closed = "127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    testsupport::EnvValue host("PEMVIK_LISTING_HOST", closed);
    openWindow();
    PUMP_UNTIL(isShown(area()->TSError));
    EXPECT_NE(errorNote().find("接続できません"), std::string::npos) << errorNote();
    EXPECT_NE(errorNote().find(closed), std::string::npos) << errorNote();
}

}  // namespace
