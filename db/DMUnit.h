#pragma once
// The data module: owner of the two stored lists, each bound to its table.

#include "platform/core/Persistent.h"

#include <memory>

class TDBTvLocalAreaItems;
class TDBTvBroadcastItems;

class TDM : public TPersistent {
public:
    // Makes the data folder, then creates, prepares and loads the channel list
    // and then the area list. An unusable database leaves both lists empty and
    // the file as it was; a table that opens but cannot be read raises
    // EDatabaseError with a message for the user.
    TDM();
    // Destroys the area list, then the channel list.
    ~TDM() override;

    TDBTvLocalAreaItems* TvLocalAreaItems() const { return tvLocalAreaItems_.get(); }
    TDBTvBroadcastItems* TvBroadcastItems() const { return tvBroadcastItems_.get(); }

private:
    std::unique_ptr<TDBTvBroadcastItems> tvBroadcastItems_;
    std::unique_ptr<TDBTvLocalAreaItems> tvLocalAreaItems_;
};

// The one data module; nil until the main window creates it.
extern TDM* DM;
