// The calendar clock: a wall-clock time set at some virtual instant that
// runs on with virtual time, read in the BCD form of INT 1Ch.
#pragma once

#include <cstdint>

namespace pc98::bios {

struct CalendarTime {
    int year, month, day, hour, minute, second;
};

class Calendar {
public:
    using Nanos = uint64_t;
    // Years the two BCD year digits can tell apart (below 80 means 20xx).
    static constexpr int kFirstYear = 1980, kLastYear = 2079;
    // The clock shows `t` at virtual instant `now`.  Out-of-range fields are
    // brought into range (year 1980-2079, month 1-12, day within the month, ...).
    void set(const CalendarTime& t, Nanos now);
    CalendarTime at(Nanos now) const;
    // Six bytes: year (2 BCD digits), month x 16 + weekday (0 = Sunday),
    // day, hour, minute, second in BCD.
    void readBcd(Nanos now, uint8_t out[6]) const;
    // Sets the clock from the six bytes; false (nothing changed) when they
    // are no valid BCD date.  A year below 80 means 20xx.
    bool setBcd(const uint8_t in[6], Nanos now);

private:
    int64_t baseSeconds_ = 0;  // seconds since 1970-01-01 at baseTime_
    Nanos baseTime_ = 0;
};

}  // namespace pc98::bios
