#pragma once
// TStoreWatch: tells when the database file has been committed to by any
// other connection (another process, or another connection of this one),
// through SQLite's data_version on a connection it keeps open for that alone.
// A check is one small statement on an open connection, cheap enough for a
// timer of about a second.

#include "platform/core/AnsiStrings.h"

#include <cstdint>
#include <memory>
#include <optional>

class TDBConnection;

class TStoreWatch {
public:
    // Opens DataSource at the first check; never raises.
    explicit TStoreWatch(AnsiString DataSource);
    ~TStoreWatch();
    TStoreWatch(const TStoreWatch&) = delete;
    TStoreWatch& operator=(const TStoreWatch&) = delete;

    // True when a commit of another connection came after the previous
    // check. The first check that reads the version answers false; a file
    // that does not open (or a failed read) answers false and is tried again
    // at the next check, which then answers true, as anything may have changed.
    bool Changed();

private:
    AnsiString dataSource_;
    std::unique_ptr<TDBConnection> connection_;
    std::optional<std::int64_t> version_;
    bool lost_ = false;  // the connection failed after a version was read
};
