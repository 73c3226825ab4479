#pragma once
// Finding records by key quickly: a hash index of records by the values of
// their key fields, and the records a bulk change has taken so far.

#include "db/DBListItem.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The records of one list (or of one bulk operation) by the hash of their
// key: open addressing with linear probing, half full at most, so that a
// search looks at a slot or two and compares keys only on a matching hash.
// Records with the same key may stand in it more than once. Every record in
// it has the field definitions Params; the index owns none of them.
class TDBListKeyIndex {
public:
    explicit TDBListKeyIndex(const TDBListParamItems* Params) : params_(Params) {}

    const TDBListParamItems* Params() const { return params_; }

    // Room for this many records without growing.
    void Reserve(std::size_t Records);
    void Insert(TDBListItem* Item);
    // Takes out this very record; nothing when it is not there.
    void Erase(const TDBListItem* Item);

    // Calls F for every record whose key hash equals Probe's.
    template <class F>
    void ForEachCandidate(const TDBListItem* Probe, F&& f) const
    {
        if (slots_.empty())
            return;
        const std::size_t mask = slots_.size() - 1;
        const std::uint32_t hash = hashOf(Probe);
        for (std::size_t i = hash & mask; slots_[i]; i = (i + 1) & mask)
            if (hashes_[i] == hash)
                f(slots_[i]);
    }

private:
    std::uint32_t hashOf(const TDBListItem* Item) const;
    void place(TDBListItem* Item, std::uint32_t Hash);
    void rehash(std::size_t Capacity);
    // Empties slot I and moves later records of its run back, so that no
    // search stops early at the hole.
    void removeAt(std::size_t I);

    const TDBListParamItems* params_;
    std::vector<TDBListItem*> slots_;
    std::vector<std::uint32_t> hashes_;
    std::size_t count_ = 0;
};

// The records a bulk operation has taken so far, to refuse a later duplicate
// of one of them. Owns none of them.
class TDBListTakenRecords {
public:
    explicit TDBListTakenRecords(const TDBListParamItems* Params) : index_(Params) {}

    void Add(TDBListItem* Item);
    // True when Item would be a duplicate row of a record taken.
    bool HasDuplicateOf(const TDBListItem* Item) const;

private:
    TDBListKeyIndex index_;
    std::vector<TDBListItem*> records_;
    bool mixed_ = false;
};
