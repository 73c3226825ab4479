#pragma once
// Stored records: records that describe their own fields (column name, type,
// key role and the member holding the value), compared by key.

#include "platform/core/AnsiStrings.h"
#include "platform/core/BlockPool.h"
#include "platform/core/DateTime.h"
#include "platform/core/Persistent.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <type_traits>
#include <vector>

// Data type of one field; the value decides the column type.
enum TDBListParamType : std::uint8_t {
    ptString = 1,
    ptInteger = 2,
    ptDateTime = 3,
    ptBoolean = 4,
};

// Role of one field in the record's key.
enum TDBListKeyKind : std::uint8_t {
    kkNone = 0,
    kkKey1 = 1,
    kkKey2 = 2,  // the same as kkKey1 everywhere
    kkAuto = 3,  // part of the key, but never written and never a duplicate
};

class TDBListItem;

// One field definition of a record class: column name, type, key role, and
// which member of the record holds the value. Every record of the class
// shares it (see TDBListParamItems); the value of one record is reached as
// Record->*StringRef and so on.
class TDBListParamItem {
public:
    AnsiString FieldName;
    TDBListParamType DataType = ptString;
    TDBListKeyKind KeyKind = kkNone;
    std::int32_t Size = 0;  // ptString only: defined column size in characters
    // The member that holds the value; only the one of DataType is set.
    AnsiString TDBListItem::*StringRef = nullptr;
    std::int32_t TDBListItem::*IntegerRef = nullptr;
    TDateTime TDBListItem::*DateTimeRef = nullptr;
    bool TDBListItem::*BooleanRef = nullptr;

    // Compares this field of Mine with the field OtherParam of Other, by this
    // definition's DataType: texts byte for byte (case counts), numbers and
    // flags by value; false when OtherParam holds no value of that type.
    bool SameValue(const TDBListItem* Mine, const TDBListParamItem* OtherParam, const TDBListItem* Other) const;
    // The same, for two records of this definition's record class.
    bool SameValue(const TDBListItem* Mine, const TDBListItem* Other) const { return SameValue(Mine, this, Other); }
};

// Definitions of each kind, for a member of a record class Item.
template <class Item>
TDBListParamItem StringParam(AnsiString Name, AnsiString Item::*Value, TDBListKeyKind KeyKind, std::int32_t Size)
{
    static_assert(std::is_base_of_v<TDBListItem, Item>);
    TDBListParamItem p{std::move(Name), ptString, KeyKind, Size};
    p.StringRef = static_cast<AnsiString TDBListItem::*>(Value);
    return p;
}
template <class Item>
TDBListParamItem IntegerParam(AnsiString Name, std::int32_t Item::*Value, TDBListKeyKind KeyKind)
{
    static_assert(std::is_base_of_v<TDBListItem, Item>);
    TDBListParamItem p{std::move(Name), ptInteger, KeyKind, 0};
    p.IntegerRef = static_cast<std::int32_t TDBListItem::*>(Value);
    return p;
}
template <class Item>
TDBListParamItem DateTimeParam(AnsiString Name, TDateTime Item::*Value, TDBListKeyKind KeyKind)
{
    static_assert(std::is_base_of_v<TDBListItem, Item>);
    TDBListParamItem p{std::move(Name), ptDateTime, KeyKind, 0};
    p.DateTimeRef = static_cast<TDateTime TDBListItem::*>(Value);
    return p;
}
template <class Item>
TDBListParamItem BooleanParam(AnsiString Name, bool Item::*Value, TDBListKeyKind KeyKind)
{
    static_assert(std::is_base_of_v<TDBListItem, Item>);
    TDBListParamItem p{std::move(Name), ptBoolean, KeyKind, 0};
    p.BooleanRef = static_cast<bool TDBListItem::*>(Value);
    return p;
}

// The field definitions of one record class, in column order: made once and
// shared by every record of the class, e.g.
//   static const TDBListParamItems params{IntegerParam("No", &TMyItem::No, kkKey1), ...};
class TDBListParamItems {
public:
    TDBListParamItems(std::initializer_list<TDBListParamItem> Items);
    TDBListParamItems(const TDBListParamItems&) = delete;
    TDBListParamItems& operator=(const TDBListParamItems&) = delete;

    // Raises EListError for an index outside 0..Count-1.
    const TDBListParamItem* Items(int Index) const;
    int Count() const { return static_cast<int>(items_.size()); }
    // True when a field is kkAuto: no record of the class is ever a duplicate.
    bool HasAutoKey() const { return hasAutoKey_; }
    // Positions of the key fields (KeyKind not kkNone), in column order.
    const std::vector<int>& KeyFields() const { return keyFields_; }

private:
    std::vector<TDBListParamItem> items_;
    std::vector<int> keyFields_;
    bool hasAutoKey_ = false;
};

// Base of every stored record class. A record class declares its values as
// plain fields and answers Params() with its one table of definitions.
class TDBListItem : public TPersistent {
public:
    TDBListItem();
    ~TDBListItem() override;

    // Records come from a pool of their own: a long list then touches a few
    // large pages instead of thousands of small ones.
    static void* operator new(std::size_t Size) { return AllocateBlock(Size); }
    static void operator delete(void* Block, std::size_t Size) noexcept { FreeBlock(Block, Size); }

    // The field definitions of the record's class, shared by all its records;
    // the base class has none.
    virtual const TDBListParamItems* Params() const;

    // Accepts any TDBListItem and copies nothing (record classes copy their
    // values); refuses every other source with EAssignError.
    void Assign(TPersistent* Source) override;

    // True when every key field (KeyKind not kkNone) has the same value in
    // Other, which must be of the same record class; true without key fields.
    bool SameKey(const TDBListItem* Other) const;
    // True when Other would be the same row: like SameKey, but a kkAuto field
    // makes it false.
    bool IsDuplicate(const TDBListItem* Other) const;

private:
    friend class TDBList;
    // Place in the list's order of appending; the list's records are sorted by it.
    std::uint64_t order_ = 0;
};
