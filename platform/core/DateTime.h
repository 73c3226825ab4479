#pragma once
// TDateTime: days since 1899-12-30 as a double, the time of day as the fraction.

#include "platform/core/AnsiStrings.h"

using TDateTime = double;

TDateTime EncodeDateTime(int Year, int Month, int Day, int Hour, int Minute, int Second);
void DecodeDateTime(TDateTime Value, int& Year, int& Month, int& Day, int& Hour, int& Minute, int& Second);
// The current local date and time.
TDateTime Now();
// Patterns: yyyy, mm (month, or minute right after hh), dd, hh, nn (minute), ss;
// every other byte is copied as it stands.
AnsiString FormatDateTime(std::string_view Pattern, TDateTime Value);
