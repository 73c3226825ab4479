#pragma once
// The demo listing site as a child process on a free loopback port, for tests
// that drive the real screens over real HTTP. Stopped when the object goes.

#include <string>
#include <vector>

class QProcess;

class DemoSite {
public:
    // Starts tools/demosite/demosite.py with the given extra options and waits
    // for the port it prints; throws std::runtime_error when it does not start.
    explicit DemoSite(const std::vector<std::string>& options = {});
    ~DemoSite();
    DemoSite(const DemoSite&) = delete;
    DemoSite& operator=(const DemoSite&) = delete;

    int port() const { return port_; }
    // The value for PEMVIK_LISTING_HOST.
    std::string host() const;

    // Site requests answered so far (the control paths are not counted).
    int requests() const;
    // Request line and header lines of every site request, as JSON text.
    std::string heads() const;
    // Changes settings while running, e.g. "status=500" or "fail_first=2&fail_with=reset".
    void control(const std::string& query) const;
    void reset() const;

    // What a client should cut from a page ("areas" or a tikicd), one line per record.
    static std::vector<std::string> dump(const std::string& what);

private:
    std::string get(const std::string& path) const;

    QProcess* process_ = nullptr;
    int port_ = 0;
};
