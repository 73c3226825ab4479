/*
 * Copies the six fields from another TDateTimeCtrl; any other source, null included, goes to the
 * base class.
 */
#include "net/DateTimeCtrl.h"

void TDateTimeCtrl::Assign(TPersistent* Source)
{
    if (auto* other = dynamic_cast<TDateTimeCtrl*>(Source)) {
        Year = other->Year;
        Month = other->Month;
        Day = other->Day;
        Hour = other->Hour;
        Minute = other->Minute;
        Second = other->Second;
        return;
    }
    TPersistent::Assign(Source);
}
