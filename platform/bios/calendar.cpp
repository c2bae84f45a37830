/*
 * Keeps the clock as a second count, baseSeconds_, pinned to one virtual instant, baseTime_.
 * Nothing ticks: at() adds the virtual time elapsed since then and converts the sum to a date on
 * each call. set() moves the pin, forcing its fields into range, while setBcd() refuses bad input
 * before it reaches set().
 */
#include "platform/bios/calendar.h"

namespace pc98::bios {

namespace {

constexpr int64_t kNanosPerSecond = 1'000'000'000;

// Days since 1970-01-01 of a proleptic Gregorian date.
int64_t DaysFromCivil(int64_t y, int m, int d) {
    // Years run from March here, so a leap day comes last and January and February count to the
    // year before.
    y -= m <= 2;
    int64_t era = (y >= 0 ? y : y - 399) / 400;
    int64_t yoe = y - era * 400;
    // Day of the March-based year: 1 March gives 0, 1 January gives 306.
    int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int& y, int& m, int& d) {
    z += 719468;
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    int64_t doe = z - era * 146097;
    // Takes the leap days out of the day of the era first, so that dividing by 365 gives whole
    // years.
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    y = int(yoe + era * 400 + (m <= 2));
}

int Clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

uint8_t Bcd(int v) { return uint8_t((v / 10) << 4 | (v % 10)); }

bool FromBcd(uint8_t b, int& v) {
    if ((b >> 4) > 9 || (b & 15) > 9) return false;
    v = (b >> 4) * 10 + (b & 15);
    return true;
}

int DaysInMonth(int y, int m) {
    return int(DaysFromCivil(m == 12 ? y + 1 : y, m == 12 ? 1 : m + 1, 1) - DaysFromCivil(y, m, 1));
}

}  // namespace

void Calendar::set(const CalendarTime& t, Nanos now) {
    int year = Clamp(t.year, kFirstYear, kLastYear);
    int month = Clamp(t.month, 1, 12);
    // Clamped after year and month, which set its limit: 31 February 2023 becomes the 28th.
    int day = Clamp(t.day, 1, DaysInMonth(year, month));
    baseSeconds_ = DaysFromCivil(year, month, day) * 86400 + Clamp(t.hour, 0, 23) * 3600 +
                   Clamp(t.minute, 0, 59) * 60 + Clamp(t.second, 0, 59);
    baseTime_ = now;
}

CalendarTime Calendar::at(Nanos now) const {
    // The subtraction is unsigned, so an instant before baseTime_ would wrap to a huge span; it
    // counts as no time elapsed.
    int64_t elapsed = now >= baseTime_ ? int64_t((now - baseTime_) / kNanosPerSecond) : 0;
    int64_t s = baseSeconds_ + elapsed;
    int64_t days = s >= 0 ? s / 86400 : (s - 86399) / 86400;
    int64_t rest = s - days * 86400;
    CalendarTime t{};
    CivilFromDays(days, t.year, t.month, t.day);
    t.hour = int(rest / 3600);
    t.minute = int(rest / 60 % 60);
    t.second = int(rest % 60);
    return t;
}

void Calendar::readBcd(Nanos now, uint8_t out[6]) const {
    CalendarTime t = at(now);
    int64_t days = DaysFromCivil(t.year, t.month, t.day);
    // Adding 11 is 4 for the Thursday plus 7 to keep a negative remainder positive.
    int weekday = int(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday (4)
    out[0] = Bcd(t.year % 100);
    out[1] = uint8_t(t.month << 4 | weekday);
    out[2] = Bcd(t.day);
    out[3] = Bcd(t.hour);
    out[4] = Bcd(t.minute);
    out[5] = Bcd(t.second);
}

bool Calendar::setBcd(const uint8_t in[6], Nanos now) {
    CalendarTime t{};
    if (!FromBcd(in[0], t.year) || !FromBcd(in[2], t.day) || !FromBcd(in[3], t.hour) ||
        !FromBcd(in[4], t.minute) || !FromBcd(in[5], t.second))
        return false;
    t.year += t.year < 80 ? 2000 : 1900;
    t.month = in[1] >> 4;
    // The month is tested before DaysInMonth() uses it. The weekday in the low half of in[1] is
    // ignored, as readBcd() works it out from the date.
    if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > DaysInMonth(t.year, t.month) || t.hour > 23 ||
        t.minute > 59 || t.second > 59)
        return false;
    set(t, now);
    return true;
}

}  // namespace pc98::bios
