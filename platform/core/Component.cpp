/*
 * Ties objects into an ownership tree and a separate two-way web of free-notification links, and
 * takes both apart when one is destroyed. Inserting or removing a child updates the owner's list
 * and the child's owner pointer together and reports the change through the owner's Notification.
 * The destructor first tells and unlinks its partners, then deletes its children, and last
 * detaches from its own owner.
 */
#include "platform/core/Component.h"

#include "platform/core/Exceptions.h"

#include <algorithm>
#include <string>

TComponent::TComponent(TComponent* AOwner)
{
    if (AOwner)
        AOwner->InsertComponent(this);
}

TComponent::~TComponent()
{
    // Set before anything else, so that the removals the children trigger as they are deleted skip
    // the unlinking in Notification.
    destroying_ = true;
    // Partners may unlink themselves (or others) while they are told.
    while (!freeNotifies_.empty()) {
        TComponent* partner = freeNotifies_.back();
        // The link is cut on both sides before the call, so a partner that destroys itself in its
        // Notification does not come back to this object.
        freeNotifies_.pop_back();
        partner->removeFreeNotify(this);
        partner->Notification(this, TOperation::opRemove);
    }
    while (!components_.empty()) {
        TComponent* child = components_.back();
        // The child leaves our list in its own destructor.
        delete child;
        if (!components_.empty() && components_.back() == child)
            components_.pop_back();
    }
    if (owner_)
        owner_->RemoveComponent(this);
}

TComponent* TComponent::Components(int Index) const
{
    if (Index < 0 || Index >= ComponentCount())
        throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
    return components_[static_cast<std::size_t>(Index)];
}

TComponent* TComponent::FindComponent(std::string_view Name) const
{
    for (TComponent* c : components_)
        if (!Name.empty() && SameText(c->Name(), Name))
            return c;
    return nullptr;
}

void TComponent::InsertComponent(TComponent* AComponent)
{
    if (!AComponent || AComponent->owner_ == this)
        return;
    // A component has one owner at a time: the old one is told and lets go before the new one
    // takes it.
    if (AComponent->owner_)
        AComponent->owner_->RemoveComponent(AComponent);
    components_.push_back(AComponent);
    AComponent->owner_ = this;
    Notification(AComponent, TOperation::opInsert);
}

void TComponent::RemoveComponent(TComponent* AComponent)
{
    if (!AComponent || AComponent->owner_ != this)
        return;
    // Sent while AComponent is still listed and owned, so an override can still look it up here.
    Notification(AComponent, TOperation::opRemove);
    components_.erase(std::remove(components_.begin(), components_.end(), AComponent), components_.end());
    AComponent->owner_ = nullptr;
}

void TComponent::addFreeNotify(TComponent* c)
{
    if (std::find(freeNotifies_.begin(), freeNotifies_.end(), c) == freeNotifies_.end())
        freeNotifies_.push_back(c);
}

void TComponent::removeFreeNotify(TComponent* c)
{
    freeNotifies_.erase(std::remove(freeNotifies_.begin(), freeNotifies_.end(), c), freeNotifies_.end());
}

void TComponent::FreeNotification(TComponent* AComponent)
{
    if (!AComponent || AComponent == this)
        return;
    addFreeNotify(AComponent);
    AComponent->addFreeNotify(this);
}

void TComponent::RemoveFreeNotification(TComponent* AComponent)
{
    if (!AComponent)
        return;
    removeFreeNotify(AComponent);
    AComponent->removeFreeNotify(this);
}

void TComponent::Notification(TComponent* AComponent, TOperation Operation)
{
    if (Operation == TOperation::opRemove && AComponent && !destroying_)
        RemoveFreeNotification(AComponent);
}
