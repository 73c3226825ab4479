#pragma once
// TList: an ordered list of untyped pointers. It owns nothing itself; a
// descendant that owns its elements frees them in Notify(lnDeleted).

#include <cstddef>
#include <vector>

enum class TListNotification { lnAdded, lnExtracted, lnDeleted };

class TList {
public:
    TList() = default;
    TList(const TList&) = delete;
    TList& operator=(const TList&) = delete;
    virtual ~TList();

    int Count() const { return static_cast<int>(items_.size()); }
    // Raises EListError for an index outside 0..Count-1.
    void* Get(int Index) const;
    void Put(int Index, void* Item);
    int Add(void* Item);
    void Insert(int Index, void* Item);
    void Delete(int Index);
    // Removes the first occurrence; returns its former index or -1.
    int Remove(void* Item);
    // Takes Item out without Notify(lnDeleted); returns it, or nullptr if absent.
    void* Extract(void* Item);
    int IndexOf(const void* Item) const;
    void Move(int CurIndex, int NewIndex);
    void Exchange(int Index1, int Index2);
    void* First() const { return Get(0); }
    void* Last() const { return Get(Count() - 1); }
    virtual void Clear();

    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

protected:
    // Called after an item was added, and after it was taken out of the list.
    virtual void Notify(void* Ptr, TListNotification Action);
    [[noreturn]] void IndexError(int Index) const;

private:
    std::vector<void*> items_;
};
