// Formatted output into a buffer: the conversions the programs print with.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "rt/rt.h"

namespace {

// The result goes through a 256-byte buffer, so a case has to stay below that to be seen whole.
template <class... Args>
std::string F(const char* fmt, Args... args) {
    char buf[256];
    rt::snprintf(buf, sizeof buf, fmt, args...);
    return buf;
}

TEST(Format, Conversions) {
    // %hd and %hu keep 16 bits, so 70000 - 65536 gives 4464; %hhu keeps 8, so 300 - 256 gives 44.
    // A minus flag cancels zero padding, a precision of 0 prints nothing for the value 0, and the
    // unknown %q is copied through.
    struct Case {
        std::string got;
        const char* expected;
    } cases[] = {
        {F("%2u:%s\n", 1u, "/M1+"), " 1:/M1+\n"},
        {F("%2u:%s\n", 123u, "/X"), "123:/X\n"},
        {F("<%-4s> is <%u>", "HBP", 63u), "<HBP > is <63>"},
        {F("<%-4s>", "VBPXX"), "<VBPXX>"},
        {F("%ld", 528L), "528"},
        {F("%ld|%ld", -70000L, long(INT32_MIN)), "-70000|-2147483648"},
        {F("%lu|%lx", 4000000000UL, 0xDEADBEEFUL), "4000000000|deadbeef"},
        {F("%02d|%02d|%03d|%03d", 5, -5, 7, 1234), "05|-5|007|1234"},
        {F("0x%x,0x%x,", 255u, 0u), "0xff,0x0,"},
        {F("%X|%#x|%#o", 0xBEEFu, 255u, 8u), "BEEF|0xff|010"},
        {F("MODE %1c KEY <%xh>", '4', 0x3Au), "MODE 4 KEY <3ah>"},
        {F("%d|%i", INT_MIN, INT_MAX), "-2147483648|2147483647"},
        {F("%5d|%-5d|%05d|%+d|% d", 42, 42, 42, 42, 42), "   42|42   |00042|+42| 42"},
        {F("%-05d|%05d", -3, -3), "-3   |-0003"},
        {F("%.3d|%.0d|%5.2d", 7, 0, 3), "007||   03"},
        {F("%.3s|%8.3s|%-6s|", "abcdef", "abcdef", "ab"), "abc|     abc|ab    |"},
        {F("%*d|%-*d|%.*s", 4, 7, 3, 1, 2, "xyz"), "   7|1  |xy"},
        {F("%hd|%hu|%hhu", 70000, 70000u, 300u), "4464|4464|44"},
        {F("%s", static_cast<const char*>(nullptr)), "(null)"},
        {F("100%% %q"), "100% %q"},
        {F("\x83\x5c%s\x95\x5c", "\x82\xa0"), "\x83\x5c\x82\xa0\x95\x5c"},
        {F("\e[%d;%dH", 24, 1), "\x1b[24;1H"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(c.got, c.expected);
    }
}

TEST(Format, SnprintfCutsButCountsEverything) {
    char buf[5] = "zzzz";
    // The result is the full length, abcdef-12 being 9, though only 4 characters and the
    // terminator fit.
    EXPECT_EQ(rt::snprintf(buf, sizeof buf, "%s-%d", "abcdef", 12), 9);
    EXPECT_STREQ(buf, "abcd");
    // With size 0 nothing is written, not even a terminator, so the text from the call before
    // stays; size 1 has room for the terminator alone.
    EXPECT_EQ(rt::snprintf(buf, 0, "%d", 12345), 5);
    EXPECT_STREQ(buf, "abcd");
    EXPECT_EQ(rt::snprintf(buf, 1, "%d", 1), 1);
    EXPECT_STREQ(buf, "");
}

}  // namespace
