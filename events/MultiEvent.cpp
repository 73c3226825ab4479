/*
 * Delivers a notice from a sender to its attached receivers through plain calls, so the handlers
 * have run before Send returns. The link is stored on both sides, in the sender's receivers_ and
 * the receiver's senders_, and whichever object dies first takes itself out of the other's list.
 * The four-channel classes add no delivery of their own: a Notify call goes to one sender, its
 * receiver's OnUpdate calls the matching Do method, and that fires the public event.
 */
#include "events/MultiEvent.h"

#include "platform/core/Exceptions.h"

#include <algorithm>
#include <string>

namespace {

template <class T>
bool contains(const std::vector<T*>& v, const T* x)
{
    return std::find(v.begin(), v.end(), x) != v.end();
}

// Keeps the order of the remaining entries, which is the delivery order; a missing x changes
// nothing.
template <class T>
void erase(std::vector<T*>& v, const T* x)
{
    v.erase(std::remove(v.begin(), v.end(), x), v.end());
}

}  // namespace

// ---- TMultiEventSend

TMultiEventSend::TMultiEventSend(TComponent* AOwner) : TComponent(AOwner) {}

TMultiEventSend::~TMultiEventSend()
{
    // Only senders_ is cleaned here; a receiver's eventSend_ still points at this object until
    // Notification resets it.
    for (TMultiEventReceive* r : receivers_)
        erase(r->senders_, this);
    receivers_.clear();
}

void TMultiEventSend::AddReceiver(TMultiEventReceive* Receiver)
{
    if (!Receiver || contains(receivers_, Receiver))
        return;
    receivers_.push_back(Receiver);
    // Both lists must change together: without this entry the receiver's destructor would not find
    // this sender and would leave a dangling pointer in receivers_.
    Receiver->senders_.push_back(this);
}

void TMultiEventSend::RemoveReceiver(TMultiEventReceive* Receiver)
{
    if (!Receiver || !contains(receivers_, Receiver))
        return;
    forget(Receiver);
    erase(Receiver->senders_, this);
}

void TMultiEventSend::forget(TMultiEventReceive* Receiver)
{
    erase(receivers_, Receiver);
}

void TMultiEventSend::Send(TObject* Arg)
{
    // A handler may detach or free a later receiver; work on a snapshot and
    // skip whoever has left the list meanwhile.
    const std::vector<TMultiEventReceive*> snapshot = receivers_;
    // Receivers attached by a handler are missing from the snapshot and first hear the next
    // notice. contains only compares addresses, so an entry already destroyed is not touched.
    for (TMultiEventReceive* r : snapshot)
        if (contains(receivers_, r))
            r->DoUpdate(Arg);
}

TMultiEventReceive* TMultiEventSend::Receivers(int Index) const
{
    if (Index < 0 || Index >= ReceiverCount())
        throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
    return receivers_[static_cast<std::size_t>(Index)];
}

// ---- TMultiEventReceive

TMultiEventReceive::TMultiEventReceive(TComponent* AOwner) : TComponent(AOwner) {}

TMultiEventReceive::~TMultiEventReceive()
{
    // Uses forget and not RemoveReceiver, which would erase from senders_ while this loop walks
    // it.
    for (TMultiEventSend* s : senders_)
        s->forget(this);
    senders_.clear();
    eventSend_ = nullptr;
}

void TMultiEventReceive::SetEventSend(TMultiEventSend* Value)
{
    // Setting the same sender again detaches and reattaches, which moves this receiver to the end:
    // the order a, b becomes b, a when a does it.
    if (eventSend_) {
        eventSend_->RemoveReceiver(this);
        RemoveFreeNotification(eventSend_);
    }
    eventSend_ = Value;
    if (Value) {
        Value->AddReceiver(this);
        Value->FreeNotification(this);
    }
}

void TMultiEventReceive::DoUpdate(TObject* Arg)
{
    if (OnUpdate)
        OnUpdate(this, Arg);
}

bool TMultiEventReceive::IsAttachedTo(const TMultiEventSend* Sender) const
{
    return Sender && contains(senders_, Sender);
}

void TMultiEventReceive::Notification(TComponent* AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    // The dying sender has already released its list; only forget it.
    if (Operation == TOperation::opRemove && AComponent != nullptr && AComponent == eventSend_)
        eventSend_ = nullptr;
}

// ---- TMultiEventExSend

TMultiEventExSend::TMultiEventExSend()
    : changeSend_(std::make_unique<TMultiEventSend>()),
      addSend_(std::make_unique<TMultiEventSend>()),
      clearSend_(std::make_unique<TMultiEventSend>()),
      deleteSend_(std::make_unique<TMultiEventSend>())
{
}

TMultiEventExSend::~TMultiEventExSend() = default;

void TMultiEventExSend::NotifyChange() { changeSend_->Send(nullptr); }
void TMultiEventExSend::NotifyAdd(TObject* Obj) { addSend_->Send(Obj); }
void TMultiEventExSend::NotifyClear() { clearSend_->Send(nullptr); }
void TMultiEventExSend::NotifyDelete(TObject* Obj) { deleteSend_->Send(Obj); }

// ---- TMultiEventExRec

TMultiEventExRec::TMultiEventExRec()
    : changeReceive_(std::make_unique<TMultiEventReceive>()),
      addReceive_(std::make_unique<TMultiEventReceive>()),
      deleteReceive_(std::make_unique<TMultiEventReceive>()),
      clearReceive_(std::make_unique<TMultiEventReceive>())
{
    // The Do methods drop the inner receiver passed as s and give the public event this object as
    // Sender.
    changeReceive_->OnUpdate = [this](TObject* s, TObject* a) { DoChange(s, a); };
    addReceive_->OnUpdate = [this](TObject* s, TObject* a) { DoAdd(s, a); };
    deleteReceive_->OnUpdate = [this](TObject* s, TObject* a) { DoDelete(s, a); };
    clearReceive_->OnUpdate = [this](TObject* s, TObject* a) { DoClear(s, a); };
}

TMultiEventExRec::~TMultiEventExRec() = default;

void TMultiEventExRec::DoChange(TObject*, TObject* Arg)
{
    if (OnChange)
        OnChange(this, Arg);
}

void TMultiEventExRec::DoAdd(TObject*, TObject* Arg)
{
    if (OnAdd)
        OnAdd(this, Arg);
}

void TMultiEventExRec::DoClear(TObject*, TObject* Arg)
{
    if (OnClear)
        OnClear(this, Arg);
}

void TMultiEventExRec::DoDelete(TObject*, TObject* Arg)
{
    if (OnDelete)
        OnDelete(this, Arg);
}
