// Formatted reading from strings, and strtol/atoi.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

#include "rt/rt.h"

namespace {

// Nineteen conversions, as many as Scan19 has variables for.
constexpr const char* k19 = "%u,%u,%u,%u,%u,%u,%u,%u,%u,%u,%u,%u,%u,%u,%u,%u,%u,%u,%u";

// Reads with a pattern of up to 19 %u or %x conversions into unsigned values.
struct Read {
    // What sscanf returned, -1 included; v holds just the values it counted.
    int n;
    std::vector<unsigned> v;
};
// Passes all nineteen pointers whatever the pattern; those without a conversion are ignored. A
// pattern with more than nineteen would fetch arguments that were not passed.
Read Scan19(const char* text, const char* fmt) {
    unsigned v[19] = {};
    int n = rt::sscanf(text, fmt, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9],
                       &v[10], &v[11], &v[12], &v[13], &v[14], &v[15], &v[16], &v[17], &v[18]);
    // A result of -1 must become an empty list, as v + -1 would be no valid end of the range.
    int kept = n < 0 ? 0 : n;
    return Read{n, std::vector<unsigned>(v, v + kept)};
}

// Count and values are compared together. Input that ends before the first conversion gives -1,
// even after a matched literal as in "," read with ",%2x", while a character that does not fit
// gives 0. Numbers too large stop at 0xFFFFFFFF, but -1 wraps round to the same value.
TEST(Scan, UnsignedAndHexPatterns) {
    struct Case {
        const char* text;
        const char* fmt;
        int n;
        std::vector<unsigned> values;
    } cases[] = {
        {"10,20,30", "%u,%u,%u", 3, {10, 20, 30}},
        {"10,20", "%u,%u,%u", 2, {10, 20}},
        {" 5, 6,\t7", "%u,%u,%u", 3, {5, 6, 7}},      // white space before a number
        {"5 ,6,7", "%u,%u,%u", 1, {5}},               // but not before a literal
        {"", "%u,%u,%u", -1, {}},
        {"   ", "%u,%u,%u", -1, {}},
        {"x1", "%u,%u,%u", 0, {}},
        {"-1,+7", "%u,%u", 2, {0xFFFFFFFFu, 7}},
        {"99999999999,1", "%u,%u", 2, {0xFFFFFFFFu, 1}},
        {"3a,3d,3b,3c,29,2a,2b,09", "%2x,%2x,%2x,%2x,%2x,%2x,%2x,%2x", 8,
         {0x3a, 0x3d, 0x3b, 0x3c, 0x29, 0x2a, 0x2b, 0x09}},
        {"3a,3d", "%2x,%2x,%2x,%2x,%2x,%2x,%2x,%2x", 2, {0x3a, 0x3d}},
        {"123,4", "%2x,%2x", 1, {0x12}},               // third digit is no comma
        {",3a", ",%2x", 1, {0x3a}},
        {",1ff", ",%2x", 1, {0x1f}},
        {"3a", ",%2x", 0, {}},
        {"", ",%2x", -1, {}},
        {",", ",%2x", -1, {}},
        {"0x1F,0X2", "%x,%x", 2, {0x1f, 0x2}},
        {"0x", "%x", 1, {0}},
        {"1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19", k19, 19,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}},
        {"1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20xyz", k19, 19,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}},
        {" 1,\r\n2, 3,4,5", k19, 5, {1, 2, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fmt) + " <- \"" + c.text + "\"");
        Read r = Scan19(c.text, c.fmt);
        EXPECT_EQ(r.n, c.n);
        EXPECT_EQ(r.v, c.values);
    }
}

TEST(Scan, SignedSizesAndStrings) {
    int d = 0, e = 0;
    EXPECT_EQ(rt::sscanf("-12 +34", "%d %d", &d, &e), 2);
    EXPECT_EQ(d, -12);
    EXPECT_EQ(e, 34);
    // No blank stands between the two conversions: %d skips white space itself. Both numbers lie
    // outside int and stop at its limits.
    EXPECT_EQ(rt::sscanf("99999999999 -99999999999", "%d%d", &d, &e), 2);
    EXPECT_EQ(d, INT_MAX);
    EXPECT_EQ(e, INT_MIN);

    long l = 0;
    short h = 0;
    unsigned char hh = 0;
    // The short sizes keep the low bits: 65537 is 0x10001 and leaves 1 in 16 bits, 300 is 0x12C
    // and leaves 0x2C, or 44, in 8.
    EXPECT_EQ(rt::sscanf("-70000,65537,300", "%ld,%hd,%hhu", &l, &h, &hh), 3);
    EXPECT_EQ(l, -70000);
    EXPECT_EQ(h, 1);
    EXPECT_EQ(hh, 44);

    int i1 = 0, i2 = 0, i3 = 0;
    // %i takes the base from the prefix: 0x for 16, a leading 0 for 8, otherwise 10.
    EXPECT_EQ(rt::sscanf("0x10 010 -9", "%i %i %i", &i1, &i2, &i3), 3);
    EXPECT_EQ(i1, 16);
    EXPECT_EQ(i2, 8);
    EXPECT_EQ(i3, -9);

    char word[16] = {}, cut[4] = {};
    char c = 0;
    int used = 0;
    // %s takes two blanks and "hello", 7 characters; %3s skips a blank and takes "wor", 11 in all;
    // %c takes the 'l', and %n stores 12 without being counted in the result. cut has room for
    // just three characters and the end mark.
    EXPECT_EQ(rt::sscanf("  hello world", "%s%3s%c%n", word, cut, &c, &used), 3);
    EXPECT_STREQ(word, "hello");
    EXPECT_STREQ(cut, "wor");
    EXPECT_EQ(c, 'l');
    EXPECT_EQ(used, 12);

    int only = 0;
    // The starred conversion reads the 1 but neither stores nor counts it.
    EXPECT_EQ(rt::sscanf("1 2", "%*d %d", &only), 1);
    EXPECT_EQ(only, 2);
    EXPECT_EQ(rt::sscanf("5", "%*d%d", &only), 0);   // a conversion was made: not EOF
    EXPECT_EQ(rt::sscanf("7%", "%d%%", &only), 1);
    // The '+' does not match the literal '-', so reading stops after the first number.
    EXPECT_EQ(rt::sscanf("1+2", "%d-%d", &d, &e), 1);
}

TEST(Scan, StrtolAndAtoi) {
    char* end = nullptr;
    const char* s = "  -42xyz";
    EXPECT_EQ(rt::strtol(s, &end, 10), -42);
    // Two blanks, the sign and two digits make 5, so end points at the 'x'.
    EXPECT_EQ(end, s + 5);
    const char* bad = "abc";
    EXPECT_EQ(rt::strtol(bad, &end, 10), 0);
    // Without digits end goes back to the start of the text, which tells this 0 from one that was
    // read.
    EXPECT_EQ(end, bad);
    EXPECT_EQ(rt::strtol("0x1A", nullptr, 16), 26);
    // Base 0 goes by the prefix, so 017 is octal: 8 + 7.
    EXPECT_EQ(rt::strtol("017", nullptr, 0), 15);
    // The limit is that of 32 bits, even where the host's long is wider.
    EXPECT_EQ(rt::strtol("99999999999", nullptr, 10), INT32_MAX);
    EXPECT_EQ(rt::atoi("123abc"), 123);
    EXPECT_EQ(rt::atoi(""), 0);
}

}  // namespace
