#pragma once
// The data module: owner of the two stored lists, each bound to its table.

#include "platform/core/Persistent.h"

#include "platform/core/Exceptions.h"

#include <functional>
#include <memory>
#include <optional>

class TDBConnection;
class TDBTvLocalAreaItems;
class TDBTvBroadcastItems;

class TDBTvBroadcastItem;

enum class TDMStart { ForChanges, ForExport };

class TDM : public TPersistent {
public:
    // Makes the data folder, then creates the channel list and the area list,
    // makes or completes both tables in one transaction and loads the channel
    // list and then the area list, all on one connection to the file that
    // the lists keep sharing, waiting for a locked file one busy time-out in
    // all. A list that cannot be read (the file cannot be opened or made, is
    // locked, is no database) stays empty, refuses every change from then on,
    // and LoadError tells why; the file is left as it was. Stored values that
    // do not convert raise EDatabaseError (task Read). ForExport: the lists
    // are only looked at, so they write no changes to the file, and the
    // channels are not loaded: ReadStoredChannels reads them one by one.
    explicit TDM(TDMStart Start = TDMStart::ForChanges);
    // Destroys the area list, then the channel list, then their connection.
    ~TDM() override;

    TDBTvLocalAreaItems* TvLocalAreaItems() const { return tvLocalAreaItems_.get(); }
    TDBTvBroadcastItems* TvBroadcastItems() const { return tvBroadcastItems_.get(); }

    // Why the stored lists could not be read at start (task Read, or Create
    // when the file could not be made); nil when both were read.
    const EDatabaseError* LoadError() const { return loadError_.get(); }

    // Reads the stored channels as the start reads them, handing each to
    // Row and keeping none (the channel list stays empty; the record is one,
    // filled anew for each row, that Row must not keep). Answers why the
    // file could not be read, as LoadError does; stored values that do not
    // convert raise EDatabaseError (task Read).
    std::optional<EDatabaseError> ReadStoredChannels(const std::function<void(const TDBTvBroadcastItem& Channel)>& Row);

    // Reads both stored lists again, for tables another program may have
    // changed; a list whose rows differ sends its one change notice (see
    // TDBList::Reload). Lists that could not be read at start stay as they
    // are. False when a list could not be read now (it stays as it was).
    bool Reload();

private:
    std::unique_ptr<TDBConnection> connection_;
    std::unique_ptr<TDBTvBroadcastItems> tvBroadcastItems_;
    std::unique_ptr<TDBTvLocalAreaItems> tvLocalAreaItems_;
    std::unique_ptr<EDatabaseError> loadError_;
};

// The one data module; nil until the main window creates it.
extern TDM* DM;
