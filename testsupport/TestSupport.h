#pragma once
// Small helpers that keep tests short and leave the machine as they found it.

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace testsupport {

// A fresh folder below the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

// Sets (or unsets, with nullopt) an environment variable and restores the old value.
class EnvValue {
public:
    EnvValue(std::string name, std::optional<std::string> value);
    ~EnvValue();
    EnvValue(const EnvValue&) = delete;
    EnvValue& operator=(const EnvValue&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

// Runs the Qt event loop until `done` holds or `limit` passes; false on time-out.
// A QCoreApplication (or QApplication) must exist; see ensureCoreApplication.
bool pumpUntil(const std::function<bool()>& done,
               std::chrono::milliseconds limit = std::chrono::seconds(10));

// Runs the event loop for a while, for checking that nothing more arrives.
void pumpFor(std::chrono::milliseconds span);

// Creates a QCoreApplication for tests that need only the event loop (no-op if one exists).
void ensureCoreApplication();

// Reads a whole file as bytes; empty when missing.
std::string readFile(const std::filesystem::path& file);
void writeFile(const std::filesystem::path& file, const std::string& bytes);

// The system converter (iconv) on its own, over one whole text: what the
// program's conversions must equal; nullopt when it refuses any of it.
std::optional<std::string> iconvWhole(const char* to, const char* from, std::string_view text);

}  // namespace testsupport

// Fails the test with a readable message when the condition does not come true in time.
#define PUMP_UNTIL(cond) \
    ASSERT_TRUE(::testsupport::pumpUntil([&] { return static_cast<bool>(cond); })) << "timed out waiting for: " #cond
