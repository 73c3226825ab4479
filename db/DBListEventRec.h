#pragma once
// TDBListEventRec: a four-channel receiver of one record list's notices.

#include "events/MultiEvent.h"

#include <vector>

class TDBList;

// Receives the add, delete, clear and change notices of the list it is given
// (for the frames and the panel: the data module's channel list). The owner
// sets OnAdd, OnDelete, OnClear and OnChange; Sender is this receiver.
class TDBListEventRec : public TMultiEventExRec {
public:
    // Attaches to the notices of List; raises EAssignError for a nil list.
    explicit TDBListEventRec(TDBList* List);
    // Detaches from the list's senders that still hold it.
    ~TDBListEventRec() override;

private:
    // The senders attached to, compared only: the list may already be gone.
    std::vector<TMultiEventSend*> senders_;
};
