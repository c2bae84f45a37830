/*
 * Small helpers that cut script text into words and turn words into checked values. The number
 * readers all end in Unsigned(), which accepts a string only as a whole, and the parsers that fill
 * an out parameter write it only on success. Trimmed strings and words are views into the caller's
 * text, which must outlive them.
 */
#include "host/runner/script_words.h"

#include <cctype>
#include <charconv>

namespace host {
namespace {

bool IsLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

}  // namespace

std::string_view TrimLeft(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    return s;
}

std::string_view TrimRight(std::string_view s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' ||
                          s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

std::string Lower(std::string_view s) {
    std::string r(s);
    // tolower() is undefined for negative values other than EOF, which a plain char above 7Fh may
    // be; hence the cast.
    for (char& c : r) c = char(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

std::vector<std::string_view> Words(std::string_view s) {
    std::vector<std::string_view> out;
    for (;;) {
        s = TrimLeft(s);
        if (s.empty()) return out;
        size_t end = s.find_first_of(" \t");
        // On the last word end is npos, and substr() then takes all that is left.
        out.push_back(s.substr(0, end));
        if (end == std::string_view::npos) return out;
        s.remove_prefix(end);
    }
}

bool Unsigned(std::string_view s, int base, uint32_t maxValue, uint32_t& out) {
    // Ten characters hold the largest 32-bit value, 4294967295. Longer strings are refused even if
    // they are only leading zeros.
    if (s.empty() || s.size() > 10) return false;
    // 64 bits wide, so 9999999999 is read in full and then fails the maxValue test instead of
    // wrapping.
    uint64_t v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v, base);
    // The end pointer must reach the end of the string, which refuses "12x". from_chars() takes no
    // sign for an unsigned value and no "0x" prefix.
    if (ec != std::errc() || p != s.data() + s.size() || v > maxValue) return false;
    out = uint32_t(v);
    return true;
}

bool Signed(std::string_view s, int limit, int& out) {
    // True for a "+" as well: it means there is a sign to skip. A lone "-" leaves an empty string,
    // which Unsigned() refuses, so s.front() below is never read from an empty view.
    bool negative = !s.empty() && (s.front() == '-' || s.front() == '+');
    uint32_t v = 0;
    if (!Unsigned(negative ? s.substr(1) : s, 10, uint32_t(limit), v)) return false;
    out = s.front() == '-' ? -int(v) : int(v);
    return true;
}

bool Hex(std::string_view s, uint32_t maxValue, uint32_t& out) {
    return Unsigned(s, 16, maxValue, out);
}

bool FarAddress(std::string_view s, FarPtr& out) {
    size_t colon = s.find(':');
    uint32_t seg = 0, off = 0;
    // Splits at the first colon; a second one stays in the offset and fails as a hex digit.
    if (colon == std::string_view::npos || !Hex(s.substr(0, colon), 0xFFFF, seg) ||
        !Hex(s.substr(colon + 1), 0xFFFF, off))
        return false;
    out = MakeFar(uint16_t(seg), uint16_t(off));
    return true;
}

bool ParseClock(std::string_view s, pc98::WallClock& c) {
    // The fixed length is tested first, which makes the indexing here and the substr() calls below
    // stay in range.
    if (s.size() != 19 || s[4] != '-' || s[7] != '-' || s[10] != ' ' || s[13] != ':' ||
        s[16] != ':')
        return false;
    uint32_t f[6];
    const size_t at[6] = {0, 5, 8, 11, 14, 17}, width[6] = {4, 2, 2, 2, 2, 2};
    for (int i = 0; i < 6; ++i)
        if (!Unsigned(s.substr(at[i], width[i]), 10, 9999, f[i])) return false;
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (f[0] < 1980 || f[0] > 2079 || f[1] < 1 || f[1] > 12 || f[3] > 23 || f[4] > 59 ||
        f[5] > 59)
        return false;
    // The month was checked above, before it serves as an index. February 2024 gives 28 + 1 = 29
    // days, February 2023 gives 28.
    int days = kDays[f[1] - 1] + (f[1] == 2 && IsLeapYear(int(f[0])) ? 1 : 0);
    if (f[2] < 1 || int(f[2]) > days) return false;
    c = {int(f[0]), int(f[1]), int(f[2]), int(f[3]), int(f[4]), int(f[5])};
    return true;
}

bool SetRegister(Regs& r, std::string_view name, uint16_t v) {
    struct Slot {
        const char* name;
        uint16_t Regs::*field;
    };
    static const Slot kSlots[] = {{"ax", &Regs::ax}, {"bx", &Regs::bx}, {"cx", &Regs::cx},
                                  {"dx", &Regs::dx}, {"si", &Regs::si}, {"di", &Regs::di},
                                  {"bp", &Regs::bp}, {"ds", &Regs::ds}, {"es", &Regs::es}};
    std::string lower = Lower(name);
    for (const Slot& s : kSlots)
        if (lower == s.name) {
            r.*s.field = v;
            return true;
        }
    // Names outside the table, such as "cs" or "al", leave the registers as they were.
    return false;
}

}  // namespace host
