/*
 * Runs the demo site as a child process for the lifetime of a DemoSite object and gives tests
 * access to it. The constructor starts the process and learns its port, which hostSetting() then
 * uses; the site's log in the object's directory feeds requestLines(). Reference data comes from
 * dump(), which starts a separate short-lived process, so it does not depend on the running site.
 */
#include "DemoSite.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <map>
#include <sstream>

namespace retrievaltest {

namespace {

// The script path has to come first, because the interpreter passes what follows it on to the
// script.
QStringList siteCommand(const std::vector<std::string>& Args)
{
    QStringList list{QString::fromUtf8(PEMVIK_DEMOSITE)};
    for (const std::string& a : Args)
        list << QString::fromStdString(a);
    return list;
}

std::vector<std::string> splitLines(const std::string& Text)
{
    std::vector<std::string> lines;
    std::istringstream in(Text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            lines.push_back(line);
    return lines;
}

}  // namespace

DemoSite::DemoSite(const std::vector<std::string>& Args) : process_(std::make_unique<QProcess>())
{
    // With port 0 the number is not known beforehand, so it is read back from the output below.
    std::vector<std::string> all = {"--port", "0", "--exit-on-eof", "--log", (dir_.path() / "requests.log").string()};
    all.insert(all.end(), Args.begin(), Args.end());
    // Errors go straight to the test's own error stream, which keeps them out of the output the
    // port is read from.
    process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_->start(QString::fromUtf8(PEMVIK_PYTHON), siteCommand(all));
    if (!process_->waitForStarted(10000))
        return;
    // The first line the site prints is its port.
    while (!process_->canReadLine()) {
        // A read may deliver only part of a line, hence the loop. The ten seconds apply to each
        // wait, not to the whole start.
        if (!process_->waitForReadyRead(10000))
            return;
    }
    port_ = process_->readLine().trimmed().toInt();
}

DemoSite::~DemoSite()
{
    if (process_->state() == QProcess::NotRunning)
        return;
    process_->terminate();
    // A process that ignores the polite request for ten seconds is killed.
    if (!process_->waitForFinished(10000)) {
        process_->kill();
        process_->waitForFinished(10000);
    }
}

std::string DemoSite::hostSetting() const
{
    return "127.0.0.1:" + std::to_string(port_);
}

// Reads the log afresh on each call, so a later call can return more lines.
std::vector<std::string> DemoSite::requestLines() const
{
    return splitLines(testsupport::readFile(dir_.path() / "requests.log"));
}

// Rows are cached by What alone and shared by all callers in the test program, whatever arguments
// their sites were started with.
std::vector<std::vector<std::string>> DemoSite::dump(const std::string& What)
{
    // The data never changes during a run; ask the site once per list.
    static std::map<std::string, std::vector<std::vector<std::string>>> cache;
    if (const auto found = cache.find(What); found != cache.end())
        return found->second;
    QProcess p;
    p.start(QString::fromUtf8(PEMVIK_PYTHON), siteCommand({"--dump", What}));
    p.waitForFinished(30000);
    std::vector<std::vector<std::string>> rows;
    for (const std::string& line : splitLines(p.readAllStandardOutput().toStdString())) {
        std::vector<std::string> fields;
        std::istringstream in(line);
        // An empty field between two tabs is kept, but a tab at the end of the line adds none:
        // "a\t\tb\t" gives "a", "" and "b".
        for (std::string field; std::getline(in, field, '\t');)
            fields.push_back(field);
        rows.push_back(fields);
    }
    cache[What] = rows;
    return rows;
}

// Turns each pair of hex digits into one byte, so "4a4b" becomes "JK". An unpaired last digit is
// dropped, and std::stoi throws if a pair does not start with a number.
std::string fromHex(const std::string& Hex)
{
    std::string bytes;
    for (std::size_t i = 0; i + 1 < Hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(Hex.substr(i, 2), nullptr, 16));
    return bytes;
}

}  // namespace retrievaltest
