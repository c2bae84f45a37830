// The 409-line display and its status line, and the loupe.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "common/line409_start.h"
#include "driver/pc98_io.h"
#include "tests/driver/rig.h"

namespace nezmo::test {
namespace {

// The segments lie 0x100 paragraphs apart, which leaves the font 4096 bytes before the status-line
// block begins at linear 0x41000.
constexpr uint16_t kFontSegment = 0x4000;
constexpr uint16_t kLineSegment = 0x4100;

// The two blocks the utility would give the driver, with their start contents.
void GiveBlocks(DriverRig& rig) {
    // A segment times 16 is its linear address, so both copies land where the far pointers set
    // below, with offset 0, will lead the driver.
    std::memcpy(rig.m.memory() + kFontSegment * 16u, kDigitFontStart, sizeof kDigitFontStart);
    std::memcpy(rig.m.memory() + kLineSegment * 16u, kStatusLineStart, sizeof kStatusLineStart);
    WorkArea& w = rig.work();
    w.fontBuffer = MakeFar(kFontSegment, 0);
    w.lineBuffer = MakeFar(kLineSegment, 0);
    w.line409Blocks = 1;
}

// Returns the parameters of the first record that carries this command. A command that was not
// sent gives an empty list, which then fails against a non-empty expected list instead of stopping
// the test.
std::vector<uint8_t> Params(const pc98::Machine& m, uint8_t command) {
    for (const pc98::GdcCommandRecord& r : m.gdcCommands())
        if (r.command == command) return r.params;
    return {};
}

std::vector<uint8_t> StatusArea(const pc98::Machine& m, int plane) {
    const uint8_t* p = m.plane(plane) + kStatusAreaOffset;
    return {p, p + kStatusPlaneBytes};
}

// The glyph of `digit` must stand at byte `column`, lines 401-407.
void ExpectDigit(const pc98::Machine& m, int column, int digit) {
    // A glyph takes 28 bytes, seven rows for plane 0, then seven for plane 1 and so on. Digit 3,
    // plane 2, row 1 is therefore byte 84 + 14 + 1 = 99 of the font.
    for (int p = 0; p < 4; ++p)
        for (int r = 0; r < 7; ++r)
            EXPECT_EQ(m.plane(p)[column + 80 * (401 + r)], kDigitFontStart[digit * 28 + 7 * p + r])
                << "column " << column << " digit " << digit << " plane " << p << " line " << r;
}

// Each digit fills one byte column, so the string "320" at column 26 is looked for in columns 26,
// 27 and 28. Leading zeros must be written out in the string, since every character is compared.
void ExpectNumber(const pc98::Machine& m, int column, const char* digits) {
    for (int i = 0; digits[i]; ++i) ExpectDigit(m, column + i, digits[i] - '0');
}

// Every plane of byte `column` on lines 401-407, masked by `bits`, holds `colour`.
void ExpectColour(const pc98::Machine& m, int column, uint8_t bits, int colour) {
    // Bit p of the colour decides plane p: colour 5 needs the masked bits set in planes 0 and 2
    // and clear in 1 and 3. Bits outside the mask are ignored, because one byte can hold parts of
    // two bars.
    for (int p = 0; p < 4; ++p)
        for (int r = 0; r < 7; ++r)
            EXPECT_EQ(m.plane(p)[column + 80 * (401 + r)] & bits, (colour >> p) & 1 ? bits : 0)
                << "column " << column << " plane " << p << " line " << r;
}

// Operation 2 enters the 409-line display and 3 leaves it. AX comes back as 0 when that worked and
// as 1 when entry is refused.
Regs Line409(DriverRig& rig, uint16_t op) { return rig.callPrivate(6, 5, op); }

TEST(Line409, EnterAndLeaveSendTheSyncTablesAndSwapTheStatusArea) {
    DriverRig rig;
    GiveBlocks(rig);
    // Starting from all ones makes the single change visible: after entry the byte must be 0xFB,
    // so only bit 2 was cleared and its neighbours were kept.
    rig.m.memory()[0x054D] = 0xFF;
    // The trace has to be on before the call, or the mode writes examined further down would not
    // be in the log.
    rig.m.setPortTrace(true);
    EXPECT_EQ(Line409(rig, 2).ax, 0);
    EXPECT_EQ(rig.work().line409Active, 1);
    EXPECT_EQ(rig.m.displayLines(), 409);
    EXPECT_EQ(Params(rig.m, 0x0E), (std::vector<uint8_t>{0x16, 0x26, 0x03, 0x11, 0x83, 0x07, 0x99, 0x41}));
    EXPECT_EQ(Params(rig.m, 0x47), (std::vector<uint8_t>{0x28}));
    EXPECT_EQ(Params(rig.m, 0x46), (std::vector<uint8_t>{0x00}));
    EXPECT_EQ(Params(rig.m, 0x4B), (std::vector<uint8_t>{0x00}));
    EXPECT_EQ(Params(rig.m, 0x70), (std::vector<uint8_t>{0x00, 0x00, 0x90, 0x19}));
    EXPECT_EQ(rig.m.memory()[0x054D], 0xFB);
    std::vector<uint8_t> modeWrites;
    // Reads and other ports are skipped, but order is kept, so the two mode values must be written
    // exactly once each and 0x82 first.
    for (const pc98::PortAccess& a : rig.m.portLog())
        if (a.write && a.port == 0x6A) modeWrites.push_back(a.value);
    EXPECT_EQ(modeWrites, (std::vector<uint8_t>{0x82, 0x84}));
    // The start contents hold the four planes one after another, 720 bytes each; plane 2, for
    // example, is compared with bytes 1440 to 2159.
    for (int p = 0; p < 4; ++p)
        EXPECT_EQ(StatusArea(rig.m, p),
                  std::vector<uint8_t>(kStatusLineStart + p * 720, kStatusLineStart + (p + 1) * 720));

    EXPECT_EQ(Line409(rig, 3).ax, 0);
    EXPECT_EQ(rig.work().line409Active, 0);
    EXPECT_EQ(rig.m.displayLines(), 400);
    std::vector<uint8_t> sync = Params(rig.m, 0x0E);
    // An assertion rather than an expectation, because the next lines index the list and would
    // read past its end if the command had not been sent.
    ASSERT_EQ(sync.size(), 8u);
    EXPECT_EQ(sync[6], 0x90);
    EXPECT_EQ(sync[7], 0x65);
    EXPECT_EQ(Params(rig.m, 0x70), (std::vector<uint8_t>{0x00, 0x00, 0x00, 0x19}));
    // Leaving must also blank the extra lines in every plane, not just switch the line count back.
    for (int p = 0; p < 4; ++p) EXPECT_EQ(StatusArea(rig.m, p), std::vector<uint8_t>(720, 0));
}

TEST(Line409, NothingIsEnteredOrDrawnWithoutBothBlocks) {
    DriverRig rig;
    GiveBlocks(rig);
    // Only this pointer is made null. The font pointer and line409Blocks stay set, so the refusal
    // has to come from looking at the line buffer itself.
    rig.work().lineBuffer = MakeFar(0, 0);
    EXPECT_EQ(Line409(rig, 2).ax, 1);
    EXPECT_EQ(rig.m.displayLines(), 400);
    // Entry was refused above, so the active flag is forced on to reach the drawing paths. Showing
    // the pointer, moving it and running an interrupt must then still leave the status area blank.
    rig.work().line409Active = 1;   // as a utility might leave it
    rig.call(Regs{.ax = 1});
    rig.move(3, 0);
    rig.interrupt();
    for (int p = 0; p < 4; ++p) EXPECT_EQ(StatusArea(rig.m, p), std::vector<uint8_t>(720, 0));
}

// A reset while the 409-line display is on must keep the status line working. The pointer returns
// to (320, 200), and those numbers must appear at columns 26 and 30 without a further interrupt.
TEST(Line409, ResetEntersAgainAndShowsThePosition) {
    DriverRig rig;
    GiveBlocks(rig);
    Line409(rig, 2);
    rig.call(Regs{.ax = 0});
    ExpectNumber(rig.m, 26, "320");
    ExpectNumber(rig.m, 30, "200");
}

TEST(Line409, StatusLineShowsPositionNumbers) {
    struct Case {
        int16_t x, y;
        const char* digitsX;
        const char* digitsY;
    };
    // Three digits are shown for each coordinate: 1234 keeps only its last three, 234, and -5
    // appears without its sign as 005.
    const Case cases[] = {{5, 7, "005", "007"}, {1234, 399, "234", "399"}, {-5, 0, "005", "000"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        DriverRig rig;
        GiveBlocks(rig);
        Line409(rig, 2);
        rig.work().minX = -100;   // function 7 compares unsigned, so set it here
        rig.work().maxX = 2000;
        // The pointer is put one pixel short and a single count then carries it to c.x, so the
        // interrupt has a movement to show. For x = -5 the start is -6, which travels through CX
        // as 0xFFFA.
        rig.call(Regs{.ax = 4, .cx = uint16_t(c.x - 1), .dx = uint16_t(c.y)});
        rig.call(Regs{.ax = 1});
        rig.move(1, 0);
        rig.interrupt();
        ExpectNumber(rig.m, 26, c.digitsX);
        ExpectNumber(rig.m, 30, c.digitsY);
    }
}

TEST(Line409, ClockRefreshDrawsDateFlagsAndShiftKeys) {
    DriverRig rig;
    GiveBlocks(rig);
    Line409(rig, 2);
    WorkArea& w = rig.work();
    w.clockYear = 26; w.clockMonth = 12; w.clockDay = 5; w.clockHour = 9; w.clockMinute = 41; w.clockSecond = 7;
    w.clockFresh = 1;
    w.functionFlags = 0x29;                 // bits 0, 3, 5
    rig.m.memory()[0x053A] = 0x11;          // SHIFT and CTRL
    // A colour-5 pixel under the pointer for the colour box.
    rig.m.memory()[0xA8000 + 40 + 80 * 200] = 0x80;
    rig.m.memory()[0xB8000 + 40 + 80 * 200] = 0x80;
    rig.call(Regs{.ax = 4, .cx = 315, .dx = 200});
    rig.call(Regs{.ax = 1});
    rig.move(5, 0);                         // accelerated: 25 / 5
    // Tracing begins after the motion has been queued and run, so the tiles collected below come
    // from the interrupt alone.
    rig.m.setPortTrace(true);
    rig.interrupt();
    EXPECT_EQ(w.pointerX, 320);
    // Tiles of the charger while it is on for the status line: the four bars
    // of bits 0-3, those of bits 4-7, then the five shift boxes.
    std::vector<uint8_t> tiles;
    // Only the first stretch in read-modify-write mode is collected. Mode writes before it leave
    // the flag false, and the next mode write of whatever value ends the loop, so later uses of
    // the charger cannot add tiles.
    bool on = false;
    for (const pc98::PortAccess& a : rig.m.portLog()) {
        if (!a.write) continue;
        if (a.port == kGrcgMode) {
            if (on) break;
            on = a.value == kGrcgReadModifyWrite;
        } else if (on && a.port == kGrcgTile) {
            tiles.push_back(a.value);
        }
    }
    std::vector<uint8_t> wantTiles;
    // Thirteen colours with four plane tiles each make 52 bytes. The flags 0x29 give 0, 7, 7, 0
    // for bits 0-3 and 7, 0, 7, 7 for bits 4-7; the shift byte 0x11 gives 0, 7, 7, 7, 0.
    for (int colour : {0, 7, 7, 0, 7, 0, 7, 7, 0, 7, 7, 7, 0})
        for (int p = 0; p < 4; ++p) wantTiles.push_back((colour >> p) & 1 ? 0xFF : 0x00);
    EXPECT_EQ(tiles, wantTiles);
    // The interrupt must take the flag down once it has drawn the clock. The year is stored as 26
    // and shown with its century, and the other fields are padded to two digits.
    EXPECT_EQ(w.clockFresh, 0);
    ExpectNumber(rig.m, 2, "2026");
    ExpectNumber(rig.m, 7, "12");
    ExpectNumber(rig.m, 10, "05");
    ExpectNumber(rig.m, 13, "09");
    ExpectNumber(rig.m, 16, "41");
    ExpectNumber(rig.m, 19, "07");
    // Flag bars: position k of bits 0-3 in columns 34-36, of bits 4-7 in 37-39;
    // on = colour 0, off = colour 7.
    ExpectColour(rig.m, 34, 0x78, 0);       // bit 0 on
    // This bar crosses a byte boundary: its first pixel is the lowest bit of column 34 and the
    // other three are the top bits of column 35, hence two checks for one flag.
    ExpectColour(rig.m, 34, 0x01, 7);       // bit 1 off
    ExpectColour(rig.m, 35, 0xE0, 7);
    ExpectColour(rig.m, 35, 0x07, 7);       // bit 2 off
    ExpectColour(rig.m, 36, 0x1E, 0);       // bit 3 on
    ExpectColour(rig.m, 37, 0x78, 7);       // bit 4 off
    ExpectColour(rig.m, 37, 0x01, 0);       // bit 5 on
    ExpectColour(rig.m, 38, 0xE0, 0);
    ExpectColour(rig.m, 39, 0x1E, 7);       // bit 7 off
    const int shift[5] = {0, 7, 7, 7, 0};
    for (int k = 0; k < 5; ++k) ExpectColour(rig.m, 74 + k, 0xFF, shift[k]);
    ExpectColour(rig.m, 41, 0xFF, 5);       // colour under the pointer
}

// On an 8-colour screen the status line, the loupe and the cursor are drawn
// in planes 0-2 (the charger leaves the missing plane 3 alone), and once all
// are gone the screen is as it was: plane 3 untouched, lines 400-408 cleared.
TEST(Line409, OnAnEightColourScreenPlane3StaysAsItWas) {
    DriverRig rig;
    GiveBlocks(rig);
    rig.fillPattern();
    rig.m.out(0x6A, 0x00);
    Planes before = rig.planes();
    EXPECT_EQ(Line409(rig, 2).ax, 0);
    rig.callPrivate(6, 6, 1);
    rig.call(Regs{.ax = 1});
    rig.work().clockFresh = 1;
    for (int i = 0; i < 6; ++i) {
        rig.move(23, -17);
        rig.interrupt();
    }
    EXPECT_NE(rig.planes().p[0], before.p[0]);
    EXPECT_EQ(rig.planes().p[3], before.p[3]) << "while shown";
    rig.call(Regs{.ax = 2});
    rig.callPrivate(6, 6, 0);
    EXPECT_EQ(Line409(rig, 3).ax, 0);
    Planes after = rig.planes();
    for (int p = 0; p < 3; ++p) std::fill(before.p[p].begin() + 32000, before.p[p].begin() + 32720, 0);
    EXPECT_TRUE(after == before);
}

// ---- loupe ----------------------------------------------------------------

TEST(Loupe, SitsInTheCornerOppositeThePicture) {
    struct Case {
        int x, y;          // pointer; the arrow's picture is at (x, y + 1)
        int cornerX, cornerY;
    };
    // The cases pin the dividing lines. The loupe goes left from x = 321, while 320 still puts it
    // right, and goes to the top from y = 200, while 199 still puts it at the bottom. It is 56
    // pixels square, so a corner at (576, 336) leaves eight pixels to the screen edges.
    const Case cases[] = {{100, 100, 576, 336}, {321, 99, 8, 336}, {100, 200, 576, 8}, {400, 300, 8, 8}, {320, 199, 576, 336}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        DriverRig rig;
        rig.fillPattern();
        Planes before = rig.planes();
        rig.call(Regs{.ax = 4, .cx = uint16_t(c.x), .dx = uint16_t(c.y)});
        rig.call(Regs{.ax = 1});
        rig.callPrivate(6, 6, 1);
        EXPECT_NE(rig.work().functionFlags & kFlagLoupe, 0);
        const int corners[4][2] = {{576, 336}, {8, 336}, {576, 8}, {8, 8}};
        // One byte in each possible corner is enough to tell where the loupe is: its own corner
        // starts with a black border, zero in all planes, and the other three must still hold the
        // pattern.
        for (const auto& k : corners) {
            int offset = k[0] / 8 + 80 * k[1];
            bool here = k[0] == c.cornerX && k[1] == c.cornerY;
            for (int p = 0; p < 4; ++p) EXPECT_EQ(rig.m.plane(p)[offset], here ? 0 : before.p[p][offset]);
        }
        rig.callPrivate(6, 6, 0);
        // The loupe is switched off while the pointer is shown, so the screen must equal the
        // original with just the arrow on it. Hiding the arrow afterwards must bring back every
        // byte.
        EXPECT_TRUE(rig.planes() == Reference(before, ArrowFrame().image, c.x, c.y + 1));
        rig.call(Regs{.ax = 2});
        EXPECT_TRUE(rig.planes() == before);
    }
}

TEST(Loupe, CellsShowTheColoursAroundThePointerAndZeroOffTheScreen) {
    DriverRig rig;
    for (int p = 0; p < 4; ++p) std::memset(rig.m.memory() + kPlaneSegment[p] * 16u, 0xFF, 32000);   // colour 15
    rig.m.memory()[0xA8000 + 0 + 80 * 1] = 0x7F;   // pixel (0, 1) becomes colour 14
    rig.call(Regs{.ax = 4, .cx = 1, .dx = 2});
    rig.call(Regs{.ax = 1});
    rig.callPrivate(6, 6, 1);
    // Cell (i, j) shows the pixel (1 + i - 3, 2 + j - 3); the corner is (576, 336).
    auto middle = [&](int i, int j, int p) { return rig.m.plane(p)[72 + i + 80 * (336 + 8 * j + 3)]; };
    auto edge = [&](int i, int j, int p) { return rig.m.plane(p)[72 + i + 80 * (336 + 8 * j)]; };
    for (int p = 0; p < 4; ++p) {
        EXPECT_EQ(middle(0, 3, p), 0x00) << p;            // x = -1: off the screen
        EXPECT_EQ(middle(3, 0, p), 0x00) << p;            // y = -1
        EXPECT_EQ(middle(2, 2, p), p == 0 ? 0x00 : 0x7E) << p;  // (0, 1) colour 14
        EXPECT_EQ(middle(5, 5, p), 0x7E) << p;            // colour 15 inside black borders
        EXPECT_EQ(edge(5, 5, p), 0x00) << p;              // the black top line
        EXPECT_EQ(edge(3, 3, p), 0xFF) << p;              // the centre's white frame
        EXPECT_EQ(middle(3, 3, p), 0xFF) << p;            // centre colour 15 inside it
    }
    EXPECT_EQ(LoupeSample(2, 2), 14);
}

TEST(Loupe, SamplesArePixelColoursAroundThePoint) {
    DriverRig rig;
    rig.fillPattern();
    rig.work().functionFlags = kFlagLoupe;
    auto colour = [&](int x, int y) {
        if (x < 0 || x > 639 || y < 0 || y > 399) return 0;
        int c = 0;
        for (int p = 0; p < 4; ++p)
            if (rig.m.plane(p)[x / 8 + 80 * y] & (0x80 >> (x % 8))) c |= 1 << p;
        return c;
    };
    const int points[][2] = {{0, 0}, {3, 5}, {4, 100}, {5, 101}, {8, 7}, {636, 399}, {639, 0}, {-2, -2}, {-9, 3},
                             {650, 200}, {320, 402}, {-32768, 32767}};
    for (const auto& pt : points) {
        SCOPED_TRACE(testing::Message() << pt[0] << "," << pt[1]);
        SampleLoupe(pt[0], pt[1]);
        for (int i = 0; i < 7; ++i)
            for (int j = 0; j < 7; ++j)
                EXPECT_EQ(LoupeSample(i, j), colour(pt[0] + i - 3, pt[1] + j - 3)) << i << "," << j;
    }
}

TEST(Loupe, RedrawsWhileMovingMatchAFreshShowAndHideRestores) {
    DriverRig rig;
    rig.fillPattern();
    Planes before = rig.planes();
    rig.call(Regs{.ax = 4, .cx = 300, .dx = 190});
    rig.call(Regs{.ax = 1});
    rig.callPrivate(6, 6, 1);
    // Small steps in one quadrant, then across into the others.
    const int steps[][2] = {{3, 2}, {5, 0}, {0, 4}, {30, 0}, {0, 30}, {-60, 0}, {2, 2}};
    for (const auto& s : steps) {
        SCOPED_TRACE(testing::Message() << s[0] << "," << s[1]);
        rig.move(s[0], s[1]);
        rig.interrupt();
        // The screen and the position are taken before the second rig exists, because creating it
        // makes another machine the current one.
        Planes moved = rig.planes();
        uint16_t x = uint16_t(rig.work().pointerX), y = uint16_t(rig.work().pointerY);
        DriverRig fresh;   // current machine from here to the end of the step
        fresh.fillPattern();
        fresh.call(Regs{.ax = 4, .cx = x, .dx = y});
        // Here the loupe is switched on before the pointer is shown, the reverse of the order used
        // for the moving rig. Both orders must end in the same picture.
        fresh.callPrivate(6, 6, 1);
        fresh.call(Regs{.ax = 1});
        EXPECT_TRUE(moved == fresh.planes());
    }
    rig.call(Regs{.ax = 2});
    // Equality after all the steps shows that no move left part of a loupe or arrow behind, since
    // any leftover would remain on the screen now.
    EXPECT_TRUE(rig.planes() == before);
}

}  // namespace
}  // namespace nezmo::test
