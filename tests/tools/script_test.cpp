// The script's line filter and numbers.
#include <gtest/gtest.h>

#include "tools/nzmmk/script.h"

namespace {

// The result is a signed 16-bit number: 65537 = 10001h leaves 1, 32768 = 8000h becomes -32768 and
// -65535 wraps to 1. Reading stops at the first character that does not fit, so a second sign
// gives 0.
TEST(ScriptNumber, ReadsLikeTheCompilerDoes) {
    struct Case { const char* text; int expected; };
    const Case cases[] = {
        {"12abc", 12},  {"abc", 0},     {"", 0},        {" \t\v-3", -3}, {"+7", 7},
        {"--1", 0},     {"65537", 1},   {"32768", -32768}, {"-65535", 1}, {"360", 360},
        // 10^20 - 1 leaves 65535 in the low 16 bits.
        {"99999999999999999999", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ReadScriptNumber(c.text), c.expected);
    }
}

// The prefix includes its punctuation: CURSOR=1 fails because CUR needs its bracket, and N alone
// fails for want of the equals sign.
TEST(ScriptLines, FilterIsCaseBlindOnKeyPrefixes) {
    struct Case { const char* line; bool kept; };
    const Case cases[] = {
        {"VER=01", true},    {"ver=01", true},   {"cur(0)=a", true}, {"HOT_Y(2)=1", true},
        {"N=3", true},       {"n=3", true},      {"NEXT(0)=1", true}, {"FILENAME=x", true},
        {"", false},         {";VER=01", false}, {" VER=01", false}, {"VER 01", false},
        {"CURSOR=1", false}, {"N", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(IsKeyLine(c.line), c.kept);
    }
}

}  // namespace
