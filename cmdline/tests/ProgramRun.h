#pragma once
// What the cmdline tests need to run the built program as a process and read
// how it ended.

#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <ostream>
#include <string>

namespace programrun {

struct Result {
    int Status = -1;
    std::string Out;
    std::string Err;
};

inline std::ostream& operator<<(std::ostream& os, const Result& r)
{
    return os << "status " << r.Status << "\nstdout: " << r.Out << "\nstderr: " << r.Err;
}

// Waits up to TimeoutMs for the started process P and gives its status and
// output. A process that does not end by then is killed and fails the test
// with What: a run that hangs (a read waiting on a pipe, a window that stays
// open) is the failure.
inline Result finish(QProcess& P, int TimeoutMs, const std::string& What)
{
    Result r;
    if (!P.waitForFinished(TimeoutMs)) {
        P.kill();
        P.waitForFinished();
        r.Err = P.readAllStandardError().toStdString();
        ADD_FAILURE() << "the program did not end: " << What;
        return r;
    }
    r.Status = P.exitStatus() == QProcess::NormalExit ? P.exitCode() : -1;
    r.Out = P.readAllStandardOutput().toStdString();
    r.Err = P.readAllStandardError().toStdString();
    return r;
}

// A test that runs the program: a folder of its own, where a run that opens
// the window keeps its lists and its size, never in the user's folders.
class ProgramTest : public ::testing::Test {
protected:
    ProgramTest() { testsupport::ensureCoreApplication(); }
    testsupport::TempDir dir_;
    testsupport::EnvValue cache_{"XDG_CACHE_HOME", (dir_.path() / "cache").string()};
    testsupport::EnvValue config_{"XDG_CONFIG_HOME", (dir_.path() / "config").string()};
    std::string path(const char* Name) const { return (dir_.path() / Name).string(); }
};

}  // namespace programrun
