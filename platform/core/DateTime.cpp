/*
 * Converts between calendar fields and a double that counts days from 1899-12-30 with the time of
 * day added as a fraction, and prints such values by pattern. Encoding and decoding both pass
 * through days from 1970-01-01 shifted by kEpochOffset, so a change to one direction needs the
 * matching change in the other.
 */
#include "platform/core/DateTime.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace {

// Days from 1970-01-01 for a proleptic Gregorian civil date (H. Hinnant's algorithm).
long long daysFromCivil(long long y, unsigned m, unsigned d)
{
    // Years run from March here, which puts the leap day last, so January and February count to
    // the year before. 2000-03-01 gives era 5 and day 0 of it: 5 * 146097 - 719468 = 11017.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

void civilFromDays(long long z, int& y, int& m, int& d)
{
    z += 719468;
    // Division truncates toward zero; the shift makes it round down, so that doe stays in
    // 0..146096 for days before year 0 too.
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days so that 365 divides evenly. On the last day of an era, 146096 - 100
    // + 4 - 1 = 145999 gives year 399; without the final term it would give 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(static_cast<long long>(yoe) + era * 400 + (m <= 2));
}

constexpr long long kEpochOffset = 25569;  // 1970-01-01 minus 1899-12-30, in days

}  // namespace

TDateTime EncodeDateTime(int Year, int Month, int Day, int Hour, int Minute, int Second)
{
    const long long days = daysFromCivil(Year, static_cast<unsigned>(Month), static_cast<unsigned>(Day)) + kEpochOffset;
    // The time is added for negative day counts too: 1899-12-29 06:00 is -1 + 0.25 = -0.75.
    return static_cast<double>(days) + (Hour * 3600 + Minute * 60 + Second) / 86400.0;
}

void DecodeDateTime(TDateTime Value, int& Year, int& Month, int& Day, int& Hour, int& Minute, int& Second)
{
    // Round to the second first so that 23:59:59.9999 does not show as 24:00:00.
    const long long totalSeconds = std::llround(Value * 86400.0);
    long long days = totalSeconds / 86400;
    long long secs = totalSeconds % 86400;
    // A negative remainder borrows a day: -0.75 is -64800 seconds, which becomes day -1 and 21600
    // seconds, 06:00 again.
    if (secs < 0) {
        secs += 86400;
        --days;
    }
    civilFromDays(days - kEpochOffset, Year, Month, Day);
    Hour = static_cast<int>(secs / 3600);
    Minute = static_cast<int>(secs / 60 % 60);
    Second = static_cast<int>(secs % 60);
}

TDateTime Now()
{
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    return EncodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                          local.tm_sec);
}

AnsiString FormatDateTime(std::string_view Pattern, TDateTime Value)
{
    int y, mo, d, h, mi, s;
    DecodeDateTime(Value, y, mo, d, h, mi, s);
    AnsiString out;
    bool afterHour = false;
    char buf[16];
    for (std::size_t i = 0; i < Pattern.size();) {
        const std::string_view rest = Pattern.substr(i);
        if (rest.starts_with("yyyy")) {
            std::snprintf(buf, sizeof buf, "%04d", y);
            out += buf;
            i += 4;
        } else if (rest.starts_with("mm")) {
            // Means minutes once after an hour and the month otherwise, so "yyyy/mm/dd hh:mm"
            // prints both.
            std::snprintf(buf, sizeof buf, "%02d", afterHour ? mi : mo);
            out += buf;
            i += 2;
            afterHour = false;
        } else if (rest.starts_with("dd")) {
            std::snprintf(buf, sizeof buf, "%02d", d);
            out += buf;
            i += 2;
        } else if (rest.starts_with("hh")) {
            std::snprintf(buf, sizeof buf, "%02d", h);
            out += buf;
            i += 2;
            afterHour = true;
            continue;
        } else if (rest.starts_with("nn")) {
            std::snprintf(buf, sizeof buf, "%02d", mi);
            out += buf;
            i += 2;
        } else if (rest.starts_with("ss")) {
            std::snprintf(buf, sizeof buf, "%02d", s);
            out += buf;
            i += 2;
        } else {
            out += Pattern[i];
            ++i;
            continue;  // a separator keeps "hh:mm" reading mm as minutes
        }
    }
    return out;
}
