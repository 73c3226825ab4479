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

// ForChanges: both lists read at once, for a window that changes them.
// ChannelsLater: the same, but a long list of stored channels (a file of
// over 1 MiB) waits for LoadChannels, so that a window can show before it
// is read. ForExport: see TDM.
enum class TDMStart { ForChanges, ChannelsLater, ForExport };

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

    // With ChannelsLater: reads the stored channels now when the start left
    // them, as the start would have (otherwise, and later, nothing), and the channel list sends its one
    // change notice when there were any. Stored values that do not convert
    // raise EDatabaseError (task Read) and the list stays empty and refuses
    // changes; a file that
    // cannot be read leaves it empty and refusing changes, and LoadError
    // tells why.
    void LoadChannels();
    bool ChannelsLoaded() const { return channelsLoaded_; }

    // Reads the stored channels as the start reads them, handing each to
    // Row and keeping none (the channel list stays empty; the record is one,
    // filled anew for each row, that Row must not keep). Answers why the
    // file could not be read, as LoadError does; stored values that do not
    // convert raise EDatabaseError (task Read).
    std::optional<EDatabaseError> ReadStoredChannels(const std::function<void(const TDBTvBroadcastItem& Channel)>& Row);

    // Reads both stored lists again, for tables another program may have
    // changed; a list whose rows differ sends its one change notice (see
    // TDBList::Reload). Lists that could not be read at start stay as they
    // are, and so does a channel list LoadChannels has yet to read. False
    // when a list could not be read now (it stays as it was).
    bool Reload();

private:
    std::unique_ptr<TDBConnection> connection_;
    std::unique_ptr<TDBTvBroadcastItems> tvBroadcastItems_;
    std::unique_ptr<TDBTvLocalAreaItems> tvLocalAreaItems_;
    std::unique_ptr<EDatabaseError> loadError_;
    bool channelsLoaded_ = true;
};

// The one data module; nil until the main window creates it.
extern TDM* DM;
