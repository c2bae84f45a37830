// String functions where a fault would hide: byte order of high bytes,
// Shift-JIS second bytes under case changes, overlapping moves.
#include <gtest/gtest.h>

#include <string>

#include "rt/rt.h"

namespace {

// The comparisons are checked by sign alone, so any positive value becomes 1 and any negative one
// -1.
int Sign(int v) { return (v > 0) - (v < 0); }

// High bytes show a signed comparison: 0x90 is 144 and sorts above 'a' (97), but as a signed char
// it would be -112 and sort below. In the katakana pair the second bytes are the codes of 'A' and
// 'a', which stricmp must not treat as equal.
TEST(Strings, Comparisons) {
    struct Case {
        int got;
        int expected;
        const char* what;
    } cases[] = {
        {Sign(rt::strcmp("abc", "abc")), 0, "equal"},
        {Sign(rt::strcmp("ab", "abc")), -1, "prefix is smaller"},
        {Sign(rt::strcmp("\x90", "a")), 1, "high bytes compare unsigned"},
        {Sign(rt::strncmp("abcX", "abcY", 3)), 0, "strncmp stops at n"},
        {Sign(rt::stricmp("NoName00.CUR", "noname00.cur")), 0, "stricmp ignores case"},
        {Sign(rt::stricmp("a", "B")), -1, "stricmp orders case-blind"},
        {Sign(rt::strnicmp("USER=x", "user", 4)), 0, "strnicmp prefix"},
        // two katakana that differ only in a second byte in the letter range
        {Sign(rt::stricmp("\x83\x41", "\x83\x61")), -1, "second bytes compare exactly"},
        {Sign(rt::memcmp("\x01\xff", "\x01\x00", 2)), 1, "memcmp unsigned"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.got, c.expected);
    }
}

TEST(Strings, CaseChangesKeepShiftJis) {
    // 0x41 is the code of 'A' but here the second byte of a character, so neither function may
    // change it. The array is altered in place, and strupr works on what strlwr left.
    char text[] = "Abc\x83\x41Z\x95\x5cq";
    EXPECT_EQ(std::string(rt::strlwr(text)), "abc\x83\x41z\x95\x5cq");
    EXPECT_EQ(std::string(rt::strupr(text)), "ABC\x83\x41Z\x95\x5cQ");
    // Both ends of the two lead byte ranges, 0x81 to 0x9F and 0xE0 to 0xFC, and below them the
    // values just outside.
    EXPECT_TRUE(rt::isSjisLead(0x81));
    EXPECT_TRUE(rt::isSjisLead(0x9F));
    EXPECT_TRUE(rt::isSjisLead(0xE0));
    EXPECT_TRUE(rt::isSjisLead(0xFC));
    EXPECT_FALSE(rt::isSjisLead(0x80));
    EXPECT_FALSE(rt::isSjisLead(0xA0));   // half-width kana is one byte
    EXPECT_FALSE(rt::isSjisLead(0xFD));
}

TEST(Strings, CopiesSearchesAndMoves) {
    char pad[6];
    rt::memset(pad, 'x', sizeof pad);
    // Two letters are copied and three zeros fill up to 5; the sixth byte must keep its 'x'.
    rt::strncpy(pad, "ab", 5);
    // The length is given because the zeros inside would otherwise end the string early.
    EXPECT_EQ(std::string(pad, 6), std::string("ab\0\0\0x", 6));

    char buf[16] = "abc";
    rt::strcat(buf, "def");
    EXPECT_STREQ(buf, "abcdef");
    EXPECT_EQ(rt::strchr(buf, 'd'), buf + 3);
    // Searching for 0 finds the end mark itself and not nullptr.
    EXPECT_EQ(rt::strchr(buf, 0), buf + 6);
    EXPECT_EQ(rt::strchr(buf, 'z'), nullptr);
    char path[] = "a\\b\\c";
    EXPECT_EQ(rt::strrchr(path, '\\'), path + 3);
    EXPECT_EQ(rt::strlen(buf), 6u);

    char m[] = "123456";
    // The target overlaps the end of the source: copying upwards byte by byte would read what it
    // had just written and give 121212.
    rt::memmove(m + 2, m, 4);
    EXPECT_STREQ(m, "121234");
    // The other direction, where copying from the end downwards would give 343434.
    rt::memmove(m, m + 2, 4);
    EXPECT_STREQ(m, "123434");
}

}  // namespace
