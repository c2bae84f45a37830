// Drawing the cursor: the planes compared with a pixel-by-pixel reference,
// clipping at every edge, the screen put back on a hide, the charger given
// back, the show/hide counter and the two-mask conversion.
#include <gtest/gtest.h>

#include <cstring>

#include "driver/pc98_io.h"
#include "tests/driver/rig.h"

namespace nezmo::test {
namespace {

// Shows the built-in arrow with its picture's top-left corner at (left, top).
void ShowArrowAt(DriverRig& rig, int left, int top) {
    // The picture's corner is the pointer minus the hot spot. With a vertical hot spot of -1, a
    // top of 101 needs the pointer at 100.
    rig.work().pointerX = int16_t(left);      // arrow hot spot (0, -1)
    rig.work().pointerY = int16_t(top - 1);
    rig.call(Regs{.ax = 1});
}

TEST(Draw, ArrowMatchesTheReferenceAtEveryEdgeAndHideRestores) {
    struct Case {
        int left, top;
    };
    // The picture is 16 by 16, so left -16 or 640 and top -16 or 400 lie just fully outside, and
    // their neighbours show a single row or column. Lefts that are multiples of 8 fall on byte
    // boundaries, others need shifting.
    const Case cases[] = {
        {100, 101}, {3, 50}, {8, 50}, {-9, 60}, {-1, 60}, {-8, 60}, {-15, 60}, {-16, 60}, {630, 70},
        {625, 70},  {632, 70}, {639, 80}, {640, 80}, {200, 390}, {200, 399}, {200, 400}, {300, -3}, {300, -15},
        {300, -16}, {-10, -10}, {635, 395},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "left " << c.left << " top " << c.top);
        DriverRig rig;
        rig.fillPattern();
        Planes before = rig.planes();
        ShowArrowAt(rig, c.left, c.top);
        // The reference starts from the patterned background, so transparent pixels and everything
        // around the picture are compared as well.
        EXPECT_TRUE(rig.planes() == Reference(before, ArrowFrame().image, c.left, c.top));
        rig.call(Regs{.ax = 2});
        EXPECT_TRUE(rig.planes() == before);
    }
}

TEST(Draw, RowCostsAtMostThreePlaneWritesAndEightTileWrites) {
    DriverRig rig;
    // Only differences count, because setting up the rig may already have written to the planes.
    uint64_t planes0 = rig.m.planeWriteCount(), tiles0 = rig.m.tileWriteCount();
    // Left 100 is 4 pixels into a byte, so 16 pixels spread over three bytes, the widest case.
    ShowArrowAt(rig, 100, 100);   // shifted: three bytes a row
    // Saving reads; the picture writes 16 rows.  The charger record's tiles
    // are given back after drawing (four more tile writes).
    EXPECT_LE(rig.m.planeWriteCount() - planes0, 16u * 3u);
    EXPECT_LE(rig.m.tileWriteCount() - tiles0, 16u * 8u + 4u);
}

TEST(Draw, MovingPointerRedrawsAndLeavesNothingBehind) {
    DriverRig rig;
    rig.fillPattern();
    Planes before = rig.planes();
    rig.call(Regs{.ax = 1});
    // The pointer starts at 320, 200 and ends at 360, 225. The arrow's hot spot then puts the top
    // of the picture at 226.
    rig.move(40, 25);
    rig.interrupt();
    EXPECT_TRUE(rig.planes() == Reference(before, ArrowFrame().image, 360, 226));
    EXPECT_EQ(rig.work().drawnX, 360);
    // A show while shown at a moved pointer must not leave the old copy.
    rig.call(Regs{.ax = 4, .cx = 10, .dx = 10});
    rig.call(Regs{.ax = 1});
    EXPECT_TRUE(rig.planes() == Reference(before, ArrowFrame().image, 10, 11));
    rig.call(Regs{.ax = 2});
    EXPECT_TRUE(rig.planes() == before);
}

TEST(Draw, ChargerIsGivenBackFromTheSystemRecord) {
    DriverRig rig;
    // The first byte is the charger's mode and the other four are its tiles, one for each plane.
    const uint8_t record[5] = {0x80, 0x0F, 0x00, 0xFF, 0x00};
    std::memcpy(rig.m.memory() + 0x0495, record, 5);
    // Tracing starts before the show, so writes from both the show and the interrupt are logged.
    rig.m.setPortTrace(true);
    rig.call(Regs{.ax = 1});
    rig.move(5, 0);
    rig.interrupt();
    std::vector<uint8_t> mode, tiles;
    for (const pc98::PortAccess& a : rig.m.portLog()) {
        if (a.write && a.port == kGrcgMode) mode.push_back(a.value);
        if (a.write && a.port == kGrcgTile) tiles.push_back(a.value);
    }
    ASSERT_FALSE(mode.empty());
    // The comparison below steps back four entries from the end and would leave the vector if
    // there were fewer.
    ASSERT_GE(tiles.size(), 4u);
    // Only the last writes matter: whatever the driver used while drawing, the charger must end up
    // as the record says.
    EXPECT_EQ(mode.back(), 0x80);
    EXPECT_EQ(std::vector<uint8_t>(tiles.end() - 4, tiles.end()), std::vector<uint8_t>(record + 1, record + 5));
}

// The counter goes 1, 0, -1, 0, 1 and then stays at 1. The second hide has to be paid back with a
// show of its own before the cursor appears.
TEST(Draw, ShowCountNeedsAsManyShowsAsHides) {
    DriverRig rig;
    Planes blank = rig.planes();
    rig.call(Regs{.ax = 1});
    rig.call(Regs{.ax = 2});
    rig.call(Regs{.ax = 2});
    rig.call(Regs{.ax = 1});
    EXPECT_EQ(rig.work().showCount, 0);
    EXPECT_TRUE(rig.planes() == blank);
    rig.call(Regs{.ax = 1});
    EXPECT_EQ(rig.work().showCount, 1);
    EXPECT_FALSE(rig.planes() == blank);
    rig.call(Regs{.ax = 1});
    EXPECT_EQ(rig.work().showCount, 1);  // never above 1
}

TEST(Draw, HiddenCursorStillMovesButDrawsNothing) {
    DriverRig rig;
    Planes blank = rig.planes();
    rig.button(0, true);
    rig.move(7, 0);
    rig.interrupt();
    // Movement and button presses are taken in while hidden, 320 + 7 = 327, but the animation tick
    // stands still.
    EXPECT_EQ(rig.work().pointerX, 327);
    EXPECT_EQ(rig.work().leftPressCount, 1);
    EXPECT_EQ(rig.work().frameTick, 0);
    EXPECT_TRUE(rig.planes() == blank);
}

TEST(Draw, StandardMasksConvert) {
    struct Case {
        uint8_t screen, cursor;
        bool transparent;
        uint8_t colour;
    };
    // A pixel is transparent only where the screen mask is 1 and the cursor mask 0. A cursor bit
    // of 1 gives white, colour 15, whatever the screen mask says, so the usual inverting pair
    // FFh/FFh also becomes white.
    const Case cases[] = {{0xFF, 0x00, true, 0}, {0x00, 0x00, false, 0}, {0x00, 0xFF, false, 15}, {0xFF, 0xFF, false, 15}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.screen) << "/" << int(c.cursor));
        DriverRig rig;
        rig.fillPattern();
        uint8_t masks[64];
        // The first 32 bytes are the screen mask and the last 32 the cursor mask, 16 rows of one
        // word each.
        std::memset(masks, c.screen, 32);
        std::memset(masks + 32, c.cursor, 32);
        std::memcpy(rig.m.memory() + 0x20000, masks, 64);
        rig.call(Regs{.ax = 1});
        rig.call(Regs{.ax = 9, .bx = 2, .cx = 3, .dx = 0, .es = 0x2000});
        FarPtr frame = rig.work().currentFrame;
        const uint8_t* f = rig.m.memory() + frame.linear();
        // Copied out of the machine's memory because a frame there need not be aligned for the
        // struct.
        CursorFrame got;
        std::memcpy(&got, f, sizeof got);
        EXPECT_EQ(got.hotX, 2);
        EXPECT_EQ(got.hotY, 3);
        // The masks are uniform, so any byte can stand for the whole picture.
        EXPECT_EQ(got.image.mask[5], c.transparent ? 0xFF : 0x00);
        for (int p = 0; p < 4; ++p) EXPECT_EQ(got.image.colour[p][5], (c.colour >> p) & 1 ? 0xFF : 0x00);
    }
}

TEST(Draw, ConversionTakesTheHighByteOfAWordAsTheLeftHalf) {
    DriverRig rig;
    uint8_t masks[64] = {};
    masks[0] = 0x00;  // row 0 screen mask word 0x8000: only pixel 0 transparent
    masks[1] = 0x80;
    masks[33] = 0x01; // row 0 cursor mask word 0x0100: pixel 7 white
    std::memcpy(rig.m.memory() + 0x20000, masks, 64);
    rig.call(Regs{.ax = 9, .dx = 0, .es = 0x2000});
    const CursorFrame& f = rig.data().convertedFrame;
    // The word 8000h lies in memory as 00 80, while the picture wants its leftmost pixels in the
    // first byte, so the two bytes of each word change places.
    EXPECT_EQ(f.image.mask[0], 0x80);
    EXPECT_EQ(f.image.mask[1], 0x00);
    // Colour 15 sets all planes, so checking plane 2 is enough to find pixel 7 in the lowest bit
    // of the left byte.
    EXPECT_EQ(f.image.colour[2][0], 0x01);
    EXPECT_EQ(f.image.colour[2][1], 0x00);
}

// Whatever frame, hot spot, range or position callers give, the driver
// writes nothing but its own data and the visible part of the planes.
TEST(Draw, HostileFramesAndRangesWriteOnlyTheVisiblePlanes) {
    struct Case {
        const char* name;
        uint16_t frameSeg, frameOff;
        int16_t hotX, hotY;
        int16_t minX, maxX, pointerX, pointerY;
        uint16_t flags;
    };
    const Case cases[] = {
        {"frame wrapping at the top of memory", 0xFFFF, 0xFFF0, 0, 0, 0, 639, 320, 200, 0x08},
        {"huge hot spot", 0x3000, 0, -32768, 32767, 0, 639, 320, 200, 0x08},
        {"negative hot spot near the corner", 0x3000, 0, 20, 20, 0, 639, 5, 5, 0x28},
        {"inverted range", 0x3000, 0, 0, 0, 32767, -32768, 100, 100, 0x0A},
        {"pointer far outside with the loupe", 0x3000, 0, -700, -500, -32768, 32767, -32000, 32000, 0x20},
        {"picture at the bottom right with the loupe", 0x3000, 0, -630, -395, 0, 639, 0, 0, 0x20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DriverRig rig;
        CursorFrame f = SolidFrame(9, 1, 0);
        f.hotX = c.hotX;
        f.hotY = c.hotY;
        rig.putFrames({f});
        // Fills the last 20h bytes below 110000h, from FFFF:FFF0 on. A frame at that address has
        // 16 bytes left before its offset wraps to 0.
        std::memset(rig.m.memory() + 0xFFFF0 + 0xFFF0, 0x5A, 0x10000 + 0x10 - 0xFFF0);
        // Taken once the frame and the fill are in place but before the first driver call, so
        // every later difference is the driver's doing.
        std::vector<uint8_t> before(rig.m.memory(), rig.m.memory() + pc98::kMemorySize);
        WorkArea& w = rig.work();
        w.functionFlags = c.flags;
        w.minX = c.minX;
        w.maxX = c.maxX;
        rig.call(Regs{.ax = 1});
        rig.call(Regs{.ax = kPrivateFunctionCode, .bx = 9, .dx = c.frameOff, .es = c.frameSeg});
        // Stored straight into the work area after the show, so that positions outside the range
        // reach the drawing code without passing through the set-position function.
        w.pointerX = c.pointerX;
        w.pointerY = c.pointerY;
        // The moves change direction from step to step, so the picture is drawn and taken away at
        // several places.
        for (int i = 0; i < 6; ++i) {
            rig.move(i % 2 ? 70 : -70, i % 3 ? 50 : -50);
            rig.interrupt();
        }
        // The hide must come before the comparison: the picture has to be gone and the saved
        // background back.
        rig.call(Regs{.ax = 2});
        const uint8_t* now = rig.m.memory();
        const uint32_t driver = kDriverSegment * 16u;
        // Compares the whole memory except the 64 KB of the driver's segment, where its work area
        // may change. Only the first changed byte is reported for each case.
        for (uint32_t a = 0; a < pc98::kMemorySize; ++a) {
            if (a >= driver && a < driver + 0x10000) continue;          // the driver's own segment
            if (now[a] != before[a]) {
                ADD_FAILURE() << std::hex << "byte " << a << " changed";
                break;
            }
        }
    }
}

}  // namespace
}  // namespace nezmo::test
