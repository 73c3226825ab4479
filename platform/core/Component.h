#pragma once
// TComponent: an object with an owner that frees it, and free notification so
// that others can forget it when it is destroyed.

#include "platform/core/AnsiStrings.h"
#include "platform/core/Persistent.h"

#include <vector>

enum class TOperation { opInsert, opRemove };

class TComponent : public TPersistent {
public:
    // AOwner may be nil; otherwise AOwner frees this component in its destructor.
    explicit TComponent(TComponent* AOwner = nullptr);
    // Tells every component that asked for free notification, frees the owned
    // components (last first), then leaves the owner's list.
    ~TComponent() override;

    TComponent* Owner() const { return owner_; }
    int ComponentCount() const { return static_cast<int>(components_.size()); }
    // Raises EListError for an index outside 0..ComponentCount-1.
    TComponent* Components(int Index) const;
    TComponent* FindComponent(std::string_view Name) const;

    const AnsiString& Name() const { return name_; }
    void SetName(const AnsiString& Name) { name_ = Name; }

    void InsertComponent(TComponent* AComponent);
    void RemoveComponent(TComponent* AComponent);

    // Asks that AComponent's Notification(this, opRemove) be called when this
    // component is destroyed. The link is kept both ways, so that whichever of
    // the two goes first, the other never holds a dangling pointer.
    void FreeNotification(TComponent* AComponent);
    void RemoveFreeNotification(TComponent* AComponent);

    // True from the start of the destructor on.
    bool Destroying() const { return destroying_; }

protected:
    // Called on insertion into and removal from the owner's list (on the owner),
    // and with opRemove on every free-notification partner of a component that is
    // being destroyed. The base forgets the free-notification link.
    virtual void Notification(TComponent* AComponent, TOperation Operation);

private:
    void addFreeNotify(TComponent* c);
    void removeFreeNotify(TComponent* c);

    TComponent* owner_ = nullptr;
    std::vector<TComponent*> components_;
    std::vector<TComponent*> freeNotifies_;
    AnsiString name_;
    bool destroying_ = false;
};
