/*
 * Holds untyped pointers in order and tells the virtual Notify when a non-null one joins or
 * leaves, which is where an owning descendant can free it. The vector is changed first and Notify
 * called afterwards, so a handler sees the list in its new state. Indexes are checked before any
 * change, so an EListError leaves the list as it was.
 */
#include "platform/core/List.h"

#include "platform/core/Exceptions.h"

#include <algorithm>
#include <string>

TList::~TList()
{
    // Descendants clear in their own destructor, while their Notify still exists;
    // here only the bare pointers remain.
    items_.clear();
}

void TList::IndexError(int Index) const
{
    throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
}

void* TList::Get(int Index) const
{
    if (Index < 0 || Index >= Count())
        IndexError(Index);
    return items_[static_cast<std::size_t>(Index)];
}

void TList::Put(int Index, void* Item)
{
    if (Index < 0 || Index >= Count())
        IndexError(Index);
    void* old = items_[static_cast<std::size_t>(Index)];
    items_[static_cast<std::size_t>(Index)] = Item;
    // Storing the pointer already there notifies nobody; otherwise an owning descendant would free
    // the item the slot still holds.
    if (old != Item) {
        if (old)
            Notify(old, TListNotification::lnDeleted);
        if (Item)
            Notify(Item, TListNotification::lnAdded);
    }
}

int TList::Add(void* Item)
{
    items_.push_back(Item);
    if (Item)
        Notify(Item, TListNotification::lnAdded);
    return Count() - 1;
}

void TList::Insert(int Index, void* Item)
{
    // Index may equal Count, which appends.
    if (Index < 0 || Index > Count())
        IndexError(Index);
    items_.insert(items_.begin() + Index, Item);
    if (Item)
        Notify(Item, TListNotification::lnAdded);
}

void TList::Delete(int Index)
{
    if (Index < 0 || Index >= Count())
        IndexError(Index);
    void* item = items_[static_cast<std::size_t>(Index)];
    items_.erase(items_.begin() + Index);
    if (item)
        Notify(item, TListNotification::lnDeleted);
}

int TList::Remove(void* Item)
{
    const int index = IndexOf(Item);
    if (index >= 0)
        Delete(index);
    return index;
}

void* TList::Extract(void* Item)
{
    const int index = IndexOf(Item);
    if (index < 0)
        return nullptr;
    // Bypasses Delete so that the item is reported as lnExtracted and the caller takes over
    // whatever ownership the list had.
    items_.erase(items_.begin() + index);
    Notify(Item, TListNotification::lnExtracted);
    return Item;
}

int TList::IndexOf(const void* Item) const
{
    const auto it = std::find(items_.begin(), items_.end(), Item);
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

void TList::Move(int CurIndex, int NewIndex)
{
    if (CurIndex == NewIndex)
        return;
    if (NewIndex < 0 || NewIndex >= Count())
        IndexError(NewIndex);
    // Get also checks CurIndex, before anything is erased.
    void* item = Get(CurIndex);
    items_.erase(items_.begin() + CurIndex);
    // NewIndex is the final position, counted after the removal: moving 0 to 2 in a, b, c gives b,
    // c, a. The item never leaves for good, so Notify stays silent.
    items_.insert(items_.begin() + NewIndex, item);
}

void TList::Exchange(int Index1, int Index2)
{
    if (Index1 < 0 || Index1 >= Count())
        IndexError(Index1);
    if (Index2 < 0 || Index2 >= Count())
        IndexError(Index2);
    std::swap(items_[static_cast<std::size_t>(Index1)], items_[static_cast<std::size_t>(Index2)]);
}

void TList::Clear()
{
    // Take the items out first so that a Notify that frees an item never sees
    // a half-emptied list.
    std::vector<void*> old;
    old.swap(items_);
    for (void* item : old)
        if (item)
            Notify(item, TListNotification::lnDeleted);
}

void TList::Notify(void*, TListNotification) {}
