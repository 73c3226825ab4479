#include "db/DMUnit.h"

#include "db/DBTvBroadcast.h"
#include "db/DBListSchema.h"
#include "db/DBTvLocalArea.h"
#include "db/FolderLib.h"
#include "platform/core/Exceptions.h"
#include "platform/database/Connection.h"

#include <filesystem>
#include <optional>
#include <system_error>

TDM* DM = nullptr;

namespace {

// Why List's file does not open; nothing when it opens now.
std::optional<EDatabaseError> openProblem(const TDBList& List)
{
    TDBConnection probe;
    try {
        probe.SetTarget(List.Target());
        probe.Open();
    } catch (const EDatabaseError& e) {
        return e;
    }
    return std::nullopt;
}

// Reads List with Read (its Load or ReadEach). Answers why its rows could
// not be read when the file failed: the list is then empty and must not be
// changed. Rows whose values do not convert are another matter: the program
// must not run on with such a file as if the list were empty, so that error
// is raised.
std::optional<EDatabaseError> prepareAndLoad(TDBList& List, const char* What, const std::function<bool()>& Read)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            if (Read())
                return std::nullopt;
        } catch (const Exception& e) {
            const std::string message =
                std::string("The stored ") + What + " in \"" + List.DataSource + "\" could not be read: " + e.what();
            const auto* database = dynamic_cast<const EDatabaseError*>(&e);
            if (!database)
                throw EDatabaseError(message);
            if (database->Fault() == TDatabaseFault::Other)
                throw EDatabaseError(*database, TDatabaseTask::Read, message);
            // The file failed, not its values (locked midway, damaged, a
            // table that could not be made): as if it had not opened.
            List.Clear();
            return EDatabaseError(*database, TDatabaseTask::Read, message);
        }
        std::optional<EDatabaseError> problem = openProblem(List);
        if (problem) {
            std::error_code ec;
            const bool exists = std::filesystem::exists(std::filesystem::path(List.DataSource), ec);
            const TDatabaseTask task = exists || ec ? TDatabaseTask::Read : TDatabaseTask::Create;
            return EDatabaseError(*problem, task,
                                  std::string("The stored ") + What + " could not be read: " + problem->what());
        }
        // The file opens now (a lock just went away): read it once more.
    }
    return EDatabaseError(TDatabaseFault::Other, List.DataSource, "not read",
                          std::string("The stored ") + What + " could not be read");
}

// True when List's file holds so many rows that reading them takes longer than
// painting a window: over 1 MiB, some 15,000 stored channels.
bool longFile(const TDBList& List)
{
    std::error_code ec;
    const auto size = std::filesystem::file_size(std::filesystem::path(List.DataSource), ec);
    return !ec && size > (1u << 20);
}

}  // namespace

TDM::TDM(TDMStart Start)
{
    // A locked file must not hold the window back once per step: the steps
    // of the start share one busy time-out (or join one already running).
    std::optional<TDBSharedBusyWait> wait;
    if (!TDBSharedBusyWait::Current())
        wait.emplace();
    MakeFolder(GetDataFolder());
    tvBroadcastItems_ = std::make_unique<TDBTvBroadcastItems>();
    tvLocalAreaItems_ = std::make_unique<TDBTvLocalAreaItems>();
    // One connection for the start and after it: the file is opened and its
    // tables are read once, both tables made or completed in one transaction.
    connection_ = std::make_unique<TDBConnection>();
    connection_->SetTarget(tvBroadcastItems_->Target());
    {
        const std::unique_ptr<TDBListItem> channel(tvBroadcastItems_->NewItem());
        const std::unique_ptr<TDBListItem> area(tvLocalAreaItems_->NewItem());
        TDBListSchema::PrepareAll(*connection_, tvBroadcastItems_->DataSource,
                                  {{tvBroadcastItems_->TableName, channel->Params()},
                                   {tvLocalAreaItems_->TableName, area->Params()}});
    }
    tvBroadcastItems_->ShareConnection(connection_.get());
    tvLocalAreaItems_->ShareConnection(connection_.get());
    const bool forChanges = Start != TDMStart::ForExport;
    tvBroadcastItems_->SyncDB = forChanges;
    tvLocalAreaItems_->SyncDB = forChanges;
    // A short list costs less to read than a window's paint: only a long one waits.
    channelsLoaded_ = Start != TDMStart::ChannelsLater || !longFile(*tvBroadcastItems_);
    std::optional<EDatabaseError> channels;
    if (Start != TDMStart::ForExport && channelsLoaded_)
        channels = prepareAndLoad(*tvBroadcastItems_, "channel list", [this] { return tvBroadcastItems_->Load(); });
    std::optional<EDatabaseError> areas =
        prepareAndLoad(*tvLocalAreaItems_, "area list", [this] { return tvLocalAreaItems_->Load(); });
    // The start's shared wait ends here; the connection stays.
    connection_->LeaveSharedBusyWait();
    if (channels)
        tvBroadcastItems_->RefuseChanges(*channels);
    if (areas)
        tvLocalAreaItems_->RefuseChanges(*areas);
    if (channels || areas)
        loadError_ = std::make_unique<EDatabaseError>(channels ? *channels : *areas);
}

void TDM::LoadChannels()
{
    if (channelsLoaded_)
        return;
    channelsLoaded_ = true;
    // Reload: the frames attached meanwhile get one notice, not one per row.
    std::optional<EDatabaseError> channels;
    try {
        channels = prepareAndLoad(*tvBroadcastItems_, "channel list", [this] { return tvBroadcastItems_->Reload(); });
    } catch (const EDatabaseError& e) {
        // Nothing may be stored beside rows that cannot be read.
        tvBroadcastItems_->RefuseChanges(e);
        throw;
    }
    if (channels) {
        tvBroadcastItems_->RefuseChanges(*channels);
        loadError_ = std::make_unique<EDatabaseError>(*channels);
    }
}

std::optional<EDatabaseError> TDM::ReadStoredChannels(
    const std::function<void(const TDBTvBroadcastItem& Channel)>& Row)
{
    return prepareAndLoad(*tvBroadcastItems_, "channel list", [&] {
        return tvBroadcastItems_->ReadEach(
            [&Row](const TDBListItem& Record) { Row(static_cast<const TDBTvBroadcastItem&>(Record)); });
    });
}

bool TDM::Reload()
{
    bool read = true;
    for (TDBList* list : {static_cast<TDBList*>(tvBroadcastItems_.get()), static_cast<TDBList*>(tvLocalAreaItems_.get())}) {
        // A list still to be read is read as it stands then.
        if (list->ChangesRefused() || (list == tvBroadcastItems_.get() && !channelsLoaded_))
            continue;
        try {
            read = list->Reload() && read;
        } catch (const Exception&) {
            read = false;
        }
    }
    return read;
}

TDM::~TDM()
{
    tvLocalAreaItems_.reset();
    tvBroadcastItems_.reset();
    connection_.reset();
}
