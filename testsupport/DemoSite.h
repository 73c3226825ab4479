#pragma once
// The demo listing site (tools/demosite/demosite.py) as a child process on a
// free loopback port, for tests that talk to it over real HTTP. Started with
// the switches a test asks for, stopped when the object goes.

#include "testsupport/TestSupport.h"

#include <memory>
#include <string>
#include <vector>

class QProcess;

namespace testsupport {

class DemoSite {
public:
    // Starts the site with Args and waits for the port it prints; throws
    // std::runtime_error when it does not come up.
    explicit DemoSite(const std::vector<std::string>& Args = {});
    ~DemoSite();
    DemoSite(const DemoSite&) = delete;
    DemoSite& operator=(const DemoSite&) = delete;

    bool ok() const { return port_ > 0; }
    int port() const { return port_; }
    // "127.0.0.1:<port>", the form of the listing host setting.
    std::string host() const;

    // The request line of every site request answered so far, in order.
    std::vector<std::string> requestLines() const;
    // Site requests answered so far (the control paths are not counted).
    int requests() const;
    // Request line and header lines of every site request, as JSON text.
    std::string heads() const;
    // Changes settings while running, e.g. "status=500" or "fail_first=2&fail_with=reset".
    void control(const std::string& Query) const;
    void reset() const;

    // What a client should cut from a page ("areas" or a tikicd): one row of
    // tab-separated fields per record. The data never changes, so each list is
    // asked for once per program.
    static std::vector<std::vector<std::string>> dump(const std::string& What);

private:
    std::string get(const std::string& Path) const;

    TempDir dir_;
    std::unique_ptr<QProcess> process_;
    int port_ = 0;
};

// Hexadecimal digits (as the site's dump writes names) to bytes.
std::string fromHex(const std::string& Hex);

}  // namespace testsupport
