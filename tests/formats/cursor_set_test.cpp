// Cursor-set records and the rules that need no file: header texts, the
// table header, the frame count taken from the records, and frame steps.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "formats/cursor_set.h"
#include "platform/machine/machine.h"

namespace {

// The explicit length keeps NUL bytes, so a comparison covers the whole record.
std::string Bytes(const void* p, size_t n) { return std::string(static_cast<const char*>(p), n); }

// The expected strings show the layout: the magic in bytes 0-7, the SAVER text from byte 8, the
// USER text from byte 13, and spaces up to byte 31.
TEST(CursorSetHeader, TextsArePlacedAndCut) {
    struct Case { const char* saver; const char* user; const char* expected; };
    const Case cases[] = {
        {"PC98", "USER", "NZMC01  PC98 USER               "},
        {"AB", "", "NZMC01  AB                      "},
        // A SAVER text of six: its fifth byte stands in the gap, its sixth
        // is overwritten by the USER text.
        {"ABCDEF", "U", "NZMC01  ABCDEU                  "},
        {"ABCDEF", "", "NZMC01  ABCDEF                  "},
        // 25 characters: the first 19 reach the last byte, the rest is cut.
        {"PC98", "abcdefghijklmnopqrstuvwxy", "NZMC01  PC98 abcdefghijklmnopqrs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        CursorSetHeader h;
        // Starting from zeros proves that BuildSetHeader writes the padding itself: a byte it
        // skipped would show as NUL instead of a space.
        std::memset(&h, 0, sizeof h);
        BuildSetHeader(h, c.saver, c.user);
        EXPECT_EQ(Bytes(&h, sizeof h), std::string(c.expected));
        EXPECT_TRUE(SetMagicMatches(h));
    }
}

TEST(CursorSetHeader, FieldTextStopsAtNulAndKeepsSpaces) {
    CursorSetHeader h;
    BuildSetHeader(h, "PC98", "USER");
    // Room for the 18 characters expected from the user field plus the terminating NUL.
    char text[19];
    HeaderFieldText(h.user, sizeof h.user, text);
    EXPECT_EQ(std::string(text), "USER" + std::string(14, ' '));
    // A NUL in the third byte cuts "PC98" to "PC", although the "8" behind it is still in the
    // field.
    h.saver[2] = 0;
    HeaderFieldText(h.saver, sizeof h.saver, text);
    EXPECT_EQ(std::string(text), "PC");
    // The eighth magic byte is a space, so this shows that the trailing spaces take part in the
    // match.
    h.magic[7] = 'X';
    EXPECT_FALSE(SetMagicMatches(h));
}

TEST(FrameTableHeader, KeepsLowEightBitsOfTheCount) {
    // 360 is 168h, and only 68h fits the count byte. The record size follows low byte first: B0h,
    // 00h is 176.
    FrameTableHeader h = MakeFrameTableHeader(360);
    const uint8_t expected[8] = {0, 0, 0, 0x68, 0xB0, 0x00, 0, 0};
    EXPECT_EQ(0, std::memcmp(&h, expected, 8));
    // The cut count is no error here, since the check leaves the true number to the records.
    EXPECT_EQ(CheckFrameTableHeader(h), kTableOk);
}

// The order shows in the third row: it has a zero record size as well as nonzero leading bytes,
// and the leading bytes decide. In the last row B0h, 01h reads as 432, a size other than 176.
TEST(FrameTableHeader, ChecksInReaderOrder) {
    struct Case { uint8_t bytes[8]; FrameTableCheck expected; };
    const Case cases[] = {
        {{0, 0, 0, 3, 0xB0, 0, 0, 0}, kTableOk},
        {{0, 0, 0, 0, 0xB0, 0, 0, 0}, kTableOk},  // 256 frames: the records decide
        {{1, 1, 0, 3, 0, 0, 0, 0}, kTableNotASet},
        {{0, 0, 1, 3, 0xB0, 0, 0, 0}, kTableUnsupported},
        {{0, 0, 0, 3, 0xB0, 0, 0, 2}, kTableUnsupported},
        {{0, 0, 0, 3, 0, 0, 0, 0}, kTableNoRecordSize},
        {{0, 0, 0, 3, 0xB0, 1, 0, 0}, kTableOtherRecordSize},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.expected));
        FrameTableHeader h;
        std::memcpy(&h, c.bytes, sizeof h);
        EXPECT_EQ(CheckFrameTableHeader(h), c.expected);
    }
}

// The count is accepted when its low eight bits equal the count byte and it lies between 1 and
// max. 259 is 103h, so it agrees with 3. Zero records fail although the byte agrees, and so does
// 361 (169h against 69h), being over 360. The rows for 127 and 128 would expose a count byte read
// as signed.
TEST(FrameCount, ComesFromTheRecordsWhenTheCountByteAgrees) {
    struct Case { uint8_t countByte; uint32_t records; int max; int expected; };
    const Case cases[] = {
        {3, 3, 360, 3},       {127, 127, 360, 127}, {128, 128, 360, 128},
        {0x68, 360, 360, 360}, {0, 256, 360, 256},  {3, 259, 360, 259},
        {0, 0, 360, -1},      {3, 2, 360, -1},      {3, 4, 360, -1},
        {0x69, 361, 360, -1}, {5, 5, 4, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.records);
        EXPECT_EQ(FrameCountFromRecords(c.countByte, c.records, c.max), c.expected);
    }
}

// The records in a far block of a machine's memory, as the utility's loader
// holds them.
TEST(FrameSteps, StepsThatLeaveTheSetLeadBackToTheStart) {
    struct Case {
        std::vector<int16_t> steps;
        int changed;
        std::vector<int16_t> fixed;
    };
    // A step is valid if frame number plus step stays inside the set; otherwise it becomes minus
    // the frame number. In the second row frame 0 would go to -1 and gets 0, frame 1 goes to 2 and
    // stays, and frame 2 would go to 3 and gets -2, so two are changed. The last two rows try the
    // ends of the 16-bit range.
    const Case cases[] = {
        {{1, 1, -2}, 0, {1, 1, -2}},
        {{-1, 1, 1}, 2, {0, 1, -2}},
        {{0, 2, -1}, 1, {0, -1, -1}},
        {{32767}, 1, {0}},
        {{-32768, 0}, 1, {0, 0}},
    };
    pc98::Machine machine;
    machine.setNoteSink({});
    // The far copies and FixFrameSteps take no machine argument, so the scope must stay alive
    // around them.
    pc98::MachineScope scope(machine);
    const FarPtr block = MakeFar(0x3000, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.steps));
        const int count = int(c.steps.size());
        for (int i = 0; i < count; ++i) {
            CursorFrame frame;
            // The fill pattern makes a stray write outside the step field visible; delay is
            // checked for it below.
            std::memset(&frame, 0xA5, sizeof frame);
            frame.next = c.steps[size_t(i)];
            // Records lie back to back, record i starting at i times the record size.
            sys::copyToFar(block + uint16_t(i * kCursorFrameSize), &frame, sizeof frame);
        }
        EXPECT_EQ(FixFrameSteps(block, count), c.changed);
        for (int i = 0; i < count; ++i) {
            CursorFrame frame;
            sys::copyFromFar(&frame, block + uint16_t(i * kCursorFrameSize), sizeof frame);
            EXPECT_EQ(frame.next.get(), c.fixed[size_t(i)]) << "frame " << i;
            EXPECT_EQ(frame.delay.get(), int16_t(0xA5A5)) << "the rest of the record stays";
        }
    }
}

}  // namespace
