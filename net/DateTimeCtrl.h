#pragma once
// TDateTimeCtrl: the six numbers of a calendar date and time of day, unchecked.

#include "platform/core/Persistent.h"

#include <cstdint>

class TDateTimeCtrl : public TPersistent {
public:
    // Copies from another TDateTimeCtrl; any other source raises EAssignError.
    void Assign(TPersistent* Source) override;

    std::int32_t Year = 0;
    std::int32_t Month = 0;  // 1 to 12
    std::int32_t Day = 0;
    std::int32_t Hour = 0;
    std::int32_t Minute = 0;
    std::int32_t Second = 0;
};
