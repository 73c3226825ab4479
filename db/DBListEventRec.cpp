/*
 * Hooks the four receivers to the list's matching senders on construction and unhooks them on
 * destruction.
 */
#include "db/DBListEventRec.h"

#include "db/DBList.h"
#include "platform/core/Exceptions.h"

#include <cstddef>

TDBListEventRec::TDBListEventRec(TDBList* List)
{
    if (!List)
        throw EAssignError("A list receiver needs a list to follow");
    TDBListEventSend* events = List->Events();
    events->AddSend()->AddReceiver(AddReceive());
    events->DeleteSend()->AddReceiver(DeleteReceive());
    events->ClearSend()->AddReceiver(ClearReceive());
    events->ChangeSend()->AddReceiver(ChangeReceive());
    senders_ = {events->AddSend(), events->DeleteSend(), events->ClearSend(), events->ChangeSend()};
}

TDBListEventRec::~TDBListEventRec()
{
    // Must keep the order of senders_, since the loop pairs both by index. IsAttachedTo comes
    // first so that a sender already gone is never called.
    TMultiEventReceive* receivers[] = {AddReceive(), DeleteReceive(), ClearReceive(), ChangeReceive()};
    for (std::size_t i = 0; i < senders_.size(); ++i)
        if (receivers[i]->IsAttachedTo(senders_[i]))
            senders_[i]->RemoveReceiver(receivers[i]);
}
