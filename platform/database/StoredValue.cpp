/*
 * Compares the storage class first, then only the field that class uses, so stale values in the
 * other fields never matter.
 */
#include "platform/database/StoredValue.h"

#include <cstring>

bool TDBValue::operator==(const TDBValue& Other) const
{
    if (Type != Other.Type)
        return false;
    switch (Type) {
    case Null:
        return true;
    case Integer:
        return Int == Other.Int;
    case Real:
        return std::memcmp(&Float, &Other.Float, sizeof Float) == 0;
    case Text:
    case Blob:
        return Bytes == Other.Bytes;
    }
    return false;
}
