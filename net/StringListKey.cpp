/*
 * Keeps names, lists and an upper-cased index in step: Put extends all three together and Clear
 * empties them together, so one position means the same entry in each.
 */
#include "net/StringListKey.h"

#include "platform/core/Exceptions.h"

TStringListKey::TStringListKey() = default;

TStringListKey::~TStringListKey()
{
    Clear();
}

TStringListEx* TStringListKey::Find(std::string_view Name) const
{
    const auto it = index_.find(UpperCase(Name));
    return it == index_.end() ? nullptr : lists_[static_cast<std::size_t>(it->second)].get();
}

TStringListEx* TStringListKey::Lists(int Index) const
{
    if (Index < 0 || Index >= Count())
        throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
    return lists_[static_cast<std::size_t>(Index)].get();
}

void TStringListKey::Put(std::string_view Name, const TStringList& Source)
{
    TStringListEx* list = Find(Name);
    if (!list) {
        // Count() is read before Names grows: with two names stored, the third gets index 2, the
        // slot push_back fills below.
        index_.emplace(UpperCase(Name), Count());
        Names.Add(AnsiString(Name));
        lists_.push_back(std::make_unique<TStringListEx>());
        list = lists_.back().get();
    }
    list->Assign(const_cast<TStringList*>(&Source));
}

void TStringListKey::Clear()
{
    Names.Clear();
    lists_.clear();
    index_.clear();
}
