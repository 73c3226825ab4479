/*
 * Finds records by a hash of their key fields, without comparing against each one. Insert and
 * Erase keep two parallel arrays, the record pointers and their hashes, in which a null pointer
 * ends a search. TDBListTakenRecords puts its records into such an index and falls back to a plain
 * scan once a record with other definitions is added. A record's key should stay unchanged while
 * it is indexed, since its slot follows from the key at insertion.
 */
#include "db/DBListKeyIndex.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string_view>

namespace {

// Brings high bits down into the low ones, which choose the slot. Each step is reversible, so
// different inputs give different results.
std::uint64_t mix(std::uint64_t h)
{
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb53fe1a85ec9ULL;
    h ^= h >> 33;
    return h;
}

// A hash of the key fields; records with the same key always hash alike.
std::uint64_t keyHash(const TDBListParamItems* Params, const TDBListItem* Item)
{
    std::uint64_t h = 0x84222325cbf29ce4ULL;
    for (int i : Params->KeyFields()) {
        const TDBListParamItem* p = Params->Items(i);
        std::uint64_t v = 0;
        switch (p->DataType) {
        case ptString:
            v = p->StringRef ? std::hash<std::string_view>()(Item->*(p->StringRef)) : 0;
            break;
        case ptInteger:
            v = p->IntegerRef ? static_cast<std::uint32_t>(Item->*(p->IntegerRef)) : 0;
            break;
        case ptDateTime:
            if (p->DateTimeRef) {
                const double d = Item->*(p->DateTimeRef);
                // 0.0 and -0.0 are equal values.
                if (d != 0)
                    std::memcpy(&v, &d, sizeof v);
            }
            break;
        case ptBoolean:
            v = p->BooleanRef && Item->*(p->BooleanRef) ? 1 : 0;
            break;
        }
        h = mix(h ^ (v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2)));
    }
    return h;
}

}  // namespace

// ---- TDBListKeyIndex

std::uint32_t TDBListKeyIndex::hashOf(const TDBListItem* Item) const
{
    // Cut to 32 bits, so an equal hash only suggests an equal key; the caller must compare.
    return static_cast<std::uint32_t>(keyHash(params_, Item));
}

void TDBListKeyIndex::Reserve(std::size_t Records)
{
    // Stays a power of two, so that size - 1 works as a mask. For 100 records it doubles from 16
    // to 256.
    std::size_t capacity = 16;
    while (capacity < Records * 2)
        capacity *= 2;
    if (capacity > slots_.size())
        rehash(capacity);
}

void TDBListKeyIndex::Insert(TDBListItem* Item)
{
    // With 16 slots the ninth record makes 18 > 16 and doubles them. The free half guarantees that
    // every probe loop ends.
    if ((count_ + 1) * 2 > slots_.size())
        rehash(std::max<std::size_t>(16, slots_.size() * 2));
    place(Item, hashOf(Item));
    ++count_;
}

void TDBListKeyIndex::Erase(const TDBListItem* Item)
{
    // With no slots, size - 1 would wrap round and the probe would read outside the array.
    if (slots_.empty())
        return;
    const std::size_t mask = slots_.size() - 1;
    const std::uint32_t hash = hashOf(Item);
    for (std::size_t i = hash & mask; slots_[i]; i = (i + 1) & mask)
        if (slots_[i] == Item) {
            removeAt(i);
            return;
        }
    // Not where its key says: look everywhere rather than keep a freed record.
    for (std::size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i] == Item) {
            removeAt(i);
            return;
        }
}

void TDBListKeyIndex::place(TDBListItem* Item, std::uint32_t Hash)
{
    // Leaves count_ alone, because rehash also comes here with records already counted.
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = Hash & mask;
    while (slots_[i])
        i = (i + 1) & mask;
    slots_[i] = Item;
    hashes_[i] = Hash;
}

void TDBListKeyIndex::rehash(std::size_t Capacity)
{
    std::vector<TDBListItem*> oldSlots(Capacity, nullptr);
    std::vector<std::uint32_t> oldHashes(Capacity, 0);
    oldSlots.swap(slots_);
    oldHashes.swap(hashes_);
    // Uses the stored hashes, so no record's key is read again.
    for (std::size_t i = 0; i < oldSlots.size(); ++i)
        if (oldSlots[i])
            place(oldSlots[i], oldHashes[i]);
}

void TDBListKeyIndex::removeAt(std::size_t I)
{
    const std::size_t mask = slots_.size() - 1;
    slots_[I] = nullptr;
    --count_;
    for (std::size_t j = (I + 1) & mask; slots_[j]; j = (j + 1) & mask) {
        const std::size_t home = hashes_[j] & mask;
        // The record at j may move to the hole unless its home lies
        // cyclically after the hole and at or before j.
        const bool stays = I <= j ? (home > I && home <= j) : (home > I || home <= j);
        if (stays)
            continue;
        slots_[I] = slots_[j];
        hashes_[I] = hashes_[j];
        slots_[j] = nullptr;
        I = j;
    }
}

// ---- TDBListTakenRecords

void TDBListTakenRecords::Add(TDBListItem* Item)
{
    records_.push_back(Item);
    if (Item->Params() == index_.Params())
        index_.Insert(Item);
    else
        mixed_ = true;
}

bool TDBListTakenRecords::HasDuplicateOf(const TDBListItem* Item) const
{
    // records_ holds every record added, so the scan misses none that the index left out.
    if (mixed_ || Item->Params() != index_.Params()) {
        for (const TDBListItem* r : records_)
            if (r->IsDuplicate(Item))
                return true;
        return false;
    }
    if (index_.Params()->HasAutoKey())
        return false;
    bool found = false;
    // Candidates may share only the hash, so IsDuplicate decides. The walk cannot be stopped
    // early; found merely spares further comparisons.
    index_.ForEachCandidate(Item, [&](TDBListItem* r) { found = found || r->IsDuplicate(Item); });
    return found;
}
