#include "db/StoreWatch.h"

#include "platform/core/Exceptions.h"
#include "platform/database/Connection.h"

#include <utility>

TStoreWatch::TStoreWatch(AnsiString DataSource) : dataSource_(std::move(DataSource)) {}

TStoreWatch::~TStoreWatch() = default;

bool TStoreWatch::Changed()
{
    try {
        if (!connection_) {
            auto connection = std::make_unique<TDBConnection>();
            connection->SetTarget({AnsiString(JetProviderName), dataSource_});
            // A check never waits for a writer, not even to open: a held
            // file is checked again later.
            connection->BusyTimeoutMs = 0;
            connection->Open();
            connection_ = std::move(connection);
        }
        int affected = 0;
        const std::unique_ptr<TDBRecordset> rows = connection_->Execute("PRAGMA data_version;", affected);
        const std::int64_t version = rows->Eof() ? 0 : rows->Fields("data_version").AsInteger();
        rows->Close();
        // A version read on a new connection compares with nothing.
        const bool changed = std::exchange(lost_, false) || (version_ && *version_ != version);
        version_ = version;
        return changed;
    } catch (const Exception&) {
        // The file went or is held: read afresh once it opens again.
        connection_.reset();
        lost_ = lost_ || version_.has_value();
        version_.reset();
        return false;
    }
}
