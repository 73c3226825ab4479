#pragma once
// Notices from one object to any number of others, without either side owning
// or knowing the other: single-channel senders and receivers (components), and
// four-channel bundles of them for change, add, clear and delete notices.

#include "platform/core/Component.h"
#include "platform/core/Persistent.h"

#include <functional>
#include <memory>
#include <vector>

class TMultiEventReceive;

// Sender is the receiving object, Arg whatever the notice carries (may be nil).
using TMultiEventUpdateEvent = std::function<void(TObject* Sender, TObject* Arg)>;

// Keeps the attached receivers in attaching order and hands every notice to each.
class TMultiEventSend : public TComponent {
public:
    explicit TMultiEventSend(TComponent* AOwner = nullptr);
    // Releases the receiver list first; receivers attached through EventSend
    // then learn through free notification that this sender is gone.
    ~TMultiEventSend() override;

    // Appends Receiver unless it is already attached.
    void AddReceiver(TMultiEventReceive* Receiver);
    // Takes Receiver out if it is attached; it is not destroyed.
    void RemoveReceiver(TMultiEventReceive* Receiver);
    // Calls DoUpdate(Arg) of every attached receiver, first attached first.
    // A receiver detached or destroyed by an earlier handler is skipped.
    void Send(TObject* Arg);

    // The attached receivers (not owned).
    int ReceiverCount() const { return static_cast<int>(receivers_.size()); }
    // Raises EListError for an index outside 0..ReceiverCount-1.
    TMultiEventReceive* Receivers(int Index) const;

private:
    friend class TMultiEventReceive;
    void forget(TMultiEventReceive* Receiver);

    std::vector<TMultiEventReceive*> receivers_;
};

// Passes every notice of the senders it is attached to on to OnUpdate.
class TMultiEventReceive : public TComponent {
public:
    explicit TMultiEventReceive(TComponent* AOwner = nullptr);
    // Leaves every sender that holds it.
    ~TMultiEventReceive() override;

    // The sender attached through SetEventSend; nil after creation and after
    // that sender was destroyed. Senders attached with AddReceiver alone do not show here.
    TMultiEventSend* EventSend() const { return eventSend_; }
    // Detaches from the current EventSend, then attaches to Value (when not nil)
    // and asks it for free notification.
    void SetEventSend(TMultiEventSend* Value);

    // Calls OnUpdate(this, Arg) when it is set.
    void DoUpdate(TObject* Arg);

    // True while Sender holds this receiver in its list.
    bool IsAttachedTo(const TMultiEventSend* Sender) const;

    TMultiEventUpdateEvent OnUpdate;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    friend class TMultiEventSend;

    TMultiEventSend* eventSend_ = nullptr;
    // Every sender whose list holds this receiver, so that it can leave them all.
    std::vector<TMultiEventSend*> senders_;
};

// Four senders, one per kind of notice about a list.
class TMultiEventExSend : public TPersistent {
public:
    TMultiEventExSend();
    ~TMultiEventExSend() override;

    void NotifyChange();
    void NotifyAdd(TObject* Obj);
    void NotifyClear();
    void NotifyDelete(TObject* Obj);

    TMultiEventSend* ChangeSend() const { return changeSend_.get(); }
    TMultiEventSend* AddSend() const { return addSend_.get(); }
    TMultiEventSend* ClearSend() const { return clearSend_.get(); }
    TMultiEventSend* DeleteSend() const { return deleteSend_.get(); }

private:
    std::unique_ptr<TMultiEventSend> changeSend_;
    std::unique_ptr<TMultiEventSend> addSend_;
    std::unique_ptr<TMultiEventSend> clearSend_;
    std::unique_ptr<TMultiEventSend> deleteSend_;
};

// Four receivers, one per kind of notice; each passes its notices on to the
// event of its channel with Sender = this object. Attaching the receivers to
// senders is left to the descendant or the owner.
class TMultiEventExRec : public TPersistent {
public:
    TMultiEventExRec();
    // Destroys the four receivers, which leave whatever senders hold them.
    ~TMultiEventExRec() override;

    TMultiEventUpdateEvent OnChange;
    TMultiEventUpdateEvent OnAdd;
    TMultiEventUpdateEvent OnClear;
    TMultiEventUpdateEvent OnDelete;

    TMultiEventReceive* ChangeReceive() const { return changeReceive_.get(); }
    TMultiEventReceive* AddReceive() const { return addReceive_.get(); }
    TMultiEventReceive* DeleteReceive() const { return deleteReceive_.get(); }
    TMultiEventReceive* ClearReceive() const { return clearReceive_.get(); }

private:
    void DoChange(TObject* Sender, TObject* Arg);
    void DoAdd(TObject* Sender, TObject* Arg);
    void DoClear(TObject* Sender, TObject* Arg);
    void DoDelete(TObject* Sender, TObject* Arg);

    std::unique_ptr<TMultiEventReceive> changeReceive_;
    std::unique_ptr<TMultiEventReceive> addReceive_;
    std::unique_ptr<TMultiEventReceive> deleteReceive_;
    std::unique_ptr<TMultiEventReceive> clearReceive_;
};
