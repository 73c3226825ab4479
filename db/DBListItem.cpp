/*
 * Gives records key comparison driven by their field definitions instead of code per class. The
 * definitions table notes its key positions once when built; SameKey and IsDuplicate walk those
 * positions and leave each comparison to SameValue, which reads both values through member
 * pointers.
 */
#include "db/DBListItem.h"

#include "platform/core/Exceptions.h"

#include <string>

// ---- TDBListParamItem

bool TDBListParamItem::SameValue(const TDBListItem* Mine, const TDBListParamItem* OtherParam,
                                 const TDBListItem* Other) const
{
    // OtherParam is null when the other record's class has no field at that position.
    if (!Mine || !OtherParam || !Other)
        return false;
    switch (DataType) {
    case ptString:
        // The null check on the other side's pointer also catches a field of another type at that
        // position.
        return StringRef && OtherParam->StringRef && Mine->*StringRef == Other->*(OtherParam->StringRef);
    case ptInteger:
        return IntegerRef && OtherParam->IntegerRef && Mine->*IntegerRef == Other->*(OtherParam->IntegerRef);
    case ptDateTime:
        return DateTimeRef && OtherParam->DateTimeRef && Mine->*DateTimeRef == Other->*(OtherParam->DateTimeRef);
    case ptBoolean:
        return BooleanRef && OtherParam->BooleanRef && Mine->*BooleanRef == Other->*(OtherParam->BooleanRef);
    }
    return false;
}

// ---- TDBListParamItems

TDBListParamItems::TDBListParamItems(std::initializer_list<TDBListParamItem> Items) : items_(Items)
{
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].KeyKind == kkNone)
            continue;
        // Kinds kkNone, kkKey1, kkAuto give positions 1 and 2, and set hasAutoKey_.
        keyFields_.push_back(static_cast<int>(i));
        if (items_[i].KeyKind == kkAuto)
            hasAutoKey_ = true;
    }
}

const TDBListParamItem* TDBListParamItems::Items(int Index) const
{
    if (Index < 0 || Index >= Count())
        throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
    return &items_[static_cast<std::size_t>(Index)];
}

// ---- TDBListItem

TDBListItem::TDBListItem() = default;

TDBListItem::~TDBListItem() = default;

const TDBListParamItems* TDBListItem::Params() const
{
    static const TDBListParamItems none{};
    return &none;
}

void TDBListItem::Assign(TPersistent* Source)
{
    // Returns without the inherited call, which is the one that refuses. A null Source fails the
    // cast and goes there too.
    if (dynamic_cast<TDBListItem*>(Source) != nullptr)
        return;
    TPersistent::Assign(Source);
}

bool TDBListItem::SameKey(const TDBListItem* Other) const
{
    const TDBListParamItems* mine = Params();
    const TDBListParamItems* theirs = Other->Params();
    for (int i : mine->KeyFields()) {
        // Records of one class share their definitions; another class is
        // compared position by position.
        const TDBListParamItem* p = mine->Items(i);
        const TDBListParamItem* q = mine == theirs ? p : i < theirs->Count() ? theirs->Items(i) : nullptr;
        if (!p->SameValue(this, q, Other))
            return false;
    }
    return true;
}

bool TDBListItem::IsDuplicate(const TDBListItem* Other) const
{
    const TDBListParamItems* mine = Params();
    const TDBListParamItems* theirs = Other->Params();
    for (int i : mine->KeyFields()) {
        const TDBListParamItem* p = mine->Items(i);
        // Position does not matter: an earlier key that differs gives false as well.
        if (p->KeyKind == kkAuto)
            return false;
        const TDBListParamItem* q = mine == theirs ? p : i < theirs->Count() ? theirs->Items(i) : nullptr;
        if (!p->SameValue(this, q, Other))
            return false;
    }
    // Also reached when there are no key fields, so such a record counts any other as its
    // duplicate.
    return true;
}
