#pragma once
// The demo listing site as a child process on a free loopback port, started
// with the switches a test asks for and stopped when the object goes.

#include "testsupport/TestSupport.h"

#include <memory>
#include <string>
#include <vector>

class QProcess;

namespace retrievaltest {

class DemoSite {
public:
    // Starts tools/demosite/demosite.py with Args; ok() tells whether it came up.
    explicit DemoSite(const std::vector<std::string>& Args = {});
    ~DemoSite();
    DemoSite(const DemoSite&) = delete;
    DemoSite& operator=(const DemoSite&) = delete;

    bool ok() const { return port_ > 0; }
    int port() const { return port_; }
    // "127.0.0.1:<port>", the form of the listing host setting.
    std::string hostSetting() const;
    // The request line of every site request answered so far, in order.
    std::vector<std::string> requestLines() const;

    // What the site says a client should cut, one row of tab-separated fields
    // per record ("areas" or a tikicd; see the site's --dump).
    static std::vector<std::vector<std::string>> dump(const std::string& What);

private:
    testsupport::TempDir dir_;
    std::unique_ptr<QProcess> process_;
    int port_ = 0;
};

// Hexadecimal digits (lower case) to bytes.
std::string fromHex(const std::string& Hex);

}  // namespace retrievaltest
