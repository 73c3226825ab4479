#include "db/DMUnit.h"

#include "db/DBTvBroadcast.h"
#include "db/DBTvLocalArea.h"
#include "db/FolderLib.h"
#include "platform/core/Exceptions.h"

TDM* DM = nullptr;

namespace {

// An unusable database only leaves the list empty (PrepareDB and Load answer
// false). A table that opened but could not be read is another matter: the
// program must not run on as if the list were empty and later overwrite it.
void prepareAndLoad(TDBList& list, const char* what)
{
    list.SyncDB = true;
    list.PrepareDB();
    try {
        list.Load();
    } catch (const Exception& e) {
        throw EDatabaseError(std::string("The stored ") + what + " in \"" + list.DataSource +
                             "\" could not be read: " + e.what());
    }
}

}  // namespace

TDM::TDM()
{
    MakeFolder(GetDataFolder());
    tvBroadcastItems_ = std::make_unique<TDBTvBroadcastItems>();
    prepareAndLoad(*tvBroadcastItems_, "channel list");
    tvLocalAreaItems_ = std::make_unique<TDBTvLocalAreaItems>();
    prepareAndLoad(*tvLocalAreaItems_, "area list");
}

TDM::~TDM()
{
    tvLocalAreaItems_.reset();
    tvBroadcastItems_.reset();
}
