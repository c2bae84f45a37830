// The keyboard hook, with key events going through the machine's keyboard
// and interrupt controller; the handler that was there before is a stand-in
// that reads the code and acknowledges the interrupt, as the BIOS does.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "common/line409_start.h"
#include "driver/pc98_io.h"
#include "tests/driver/rig.h"

namespace nezmo::test {
namespace {

struct Previous {
    int calls = 0;
    uint8_t code = 0;
};

// The handler lambda keeps this, so a KeyRig must stay where it was built. previous is declared
// before rig and so outlives the driver that may still call the handler.
struct KeyRig {
    Previous previous;
    std::unique_ptr<DriverRig> rig;
    KeyRig() {
        rig = std::make_unique<DriverRig>([this](Regs&) {
            ++previous.calls;
            previous.code = sys::inp(0x41);
            sys::outp(0x00, 0x20);
        });
        pc98::Machine& m = rig->m;
        m.out(0x02, uint8_t(m.in(0x02) & ~0x02));   // keyboard line open
        m.setInterruptFlag(true);
    }
    void key(uint8_t make, bool down) {
        rig->m.queueKey(make, down);
        // One event spacing lets the key's interrupt run, so a test can check its effects as soon
        // as key() returns.
        rig->m.runFor(pc98::Machine::kEventSpacing);
    }
    // The BIOS shift state: bit 0 is SHIFT, bit 3 GRPH, bit 4 CTRL.
    uint8_t& shiftByte() { return rig->m.memory()[0x053A]; }
};

// Control is in force when flag 08h is set and every bit of the mask is also set in the shift
// byte. With mask 09h, shift 08h gives 08h and the key is passed on; shift 09h gives 09h and it is
// consumed. Mask 0 is met by any shift state.
TEST(KeyboardHook, ConsumesOrPassesOnAndKeepsTheShiftByte) {
    struct Case {
        const char* name;
        uint16_t flags;
        uint8_t mask, shift, make;
        bool down, passed;
        uint8_t wantShift;
    };
    // A consumed release never reaches the BIOS, so the hook must clear the shift bit itself, and
    // only for a bit in the mask. Releasing CTRL (74h, bit 4) under mask 10h turns 13h into 03h,
    // but under mask 09h it leaves 19h alone.
    const Case cases[] = {
        {"only GRPH held: passed on", 0x08, 0x09, 0x08, 0x3A, true, true, 0x08},
        {"SHIFT and GRPH held: consumed", 0x08, 0x09, 0x09, 0x3A, true, false, 0x09},
        {"SHIFT released under control: consumed, bit 0 cleared", 0x08, 0x09, 0x09, 0x70, false, false, 0x08},
        {"CTRL released with mask 10h: only bit 4 cleared", 0x08, 0x10, 0x13, 0x74, false, false, 0x03},
        {"release of a key outside the mask is left alone", 0x08, 0x09, 0x19, 0x74, false, false, 0x19},
        {"keyboard control off: passed on", 0x00, 0x09, 0x09, 0x3A, true, true, 0x09},
        {"mask 0: every key consumed", 0x08, 0x00, 0x00, 0x1D, true, false, 0x00},
        {"mode key with control not in force: passed on", 0x18, 0x09, 0x01, 0x56, true, true, 0x01},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeyRig k;
        WorkArea& w = k.rig->work();
        w.functionFlags = c.flags;
        w.shiftMask = c.mask;
        // Marks a movement key as held beforehand, so the passed cases can show that the hook
        // forgets it once control is not in force.
        w.keyDown[kKeyUp] = 1;
        k.shiftByte() = c.shift;
        uint8_t maskBefore = k.rig->m.in(0x02);
        k.key(c.make, c.down);
        // A release is the make code with bit 7 set: 70h arrives as F0h.
        uint8_t code = uint8_t(c.down ? c.make : c.make | 0x80);
        EXPECT_EQ(k.previous.calls, c.passed ? 1 : 0);
        if (c.passed) {
            EXPECT_EQ(k.previous.code, code);
            EXPECT_EQ(w.keyDown[kKeyUp], 0);
        }
        // The code is recorded whether the key is consumed or passed on.
        EXPECT_EQ(w.lastKeyCode, code);
        EXPECT_EQ(k.shiftByte(), c.wantShift);
        EXPECT_EQ(k.rig->m.in(0x02), maskBefore);   // the mask is given back
    }
}

TEST(KeyboardHook, MasksItsLinesReadsTheCodeAndEndsTheInterruptOnce) {
    for (bool consumed : {true, false}) {
        SCOPED_TRACE(consumed);
        KeyRig k;
        pc98::Machine& m = k.rig->m;
        k.shiftByte() = consumed ? 0x09 : 0x00;
        uint8_t mask = m.in(0x02);
        // Tracing starts after the mask is read above, so that the test's own read stays out of
        // the log.
        m.setPortTrace(true);
        k.key(0x3A, true);
        // The hook's accesses end with the second write to the mask.
        std::vector<std::pair<uint16_t, int>> seen;   // port, value written (-1 a read)
        int maskWrites = 0;
        for (const pc98::PortAccess& a : m.portLog()) {
            // Accesses to other ports are dropped; only the order among the controller's two ports
            // and the keyboard data port matters here.
            if (a.port != 0x00 && a.port != 0x02 && a.port != 0x41) continue;
            seen.push_back({a.port, a.write ? a.value : -1});
            if (a.write && a.port == 0x02 && ++maskWrites == 2) break;
        }
        // The interrupt is ended once: by the hook for a code it consumed,
        // else by the previous handler.
        std::vector<std::pair<uint16_t, int>> want = {{0x02, -1}, {0x02, mask | 0x06}, {0x41, -1}};
        // A passed code is read from port 41h twice, by the hook and then by the previous handler.
        // The mask is written back last, so control must return to the hook after that handler has
        // ended the interrupt.
        if (consumed)
            want.insert(want.end(), {{0x00, 0x20}, {0x02, mask}});
        else
            want.insert(want.end(), {{0x41, -1}, {0x00, 0x20}, {0x02, mask}});
        EXPECT_EQ(seen, want);
        EXPECT_EQ(k.previous.calls, consumed ? 0 : 1);
    }
}

TEST(KeyboardHook, KeysMoveThePointerUnderControl) {
    KeyRig k;
    WorkArea& w = k.rig->work();
    k.shiftByte() = 0x09;
    k.key(0x3D, true);   // down
    int16_t y0 = w.pointerY;
    // The key press only marks the key as held; the pointer moves in later mouse interrupts, so
    // several periods must pass.
    k.rig->m.runFor(k.rig->m.mouseInterruptPeriod() * 4);
    EXPECT_GT(w.pointerY, y0);
    k.key(0x3D, false);
    // Read after the release, because the pointer may still move while that key event is being
    // delivered.
    int16_t y1 = w.pointerY;
    k.rig->m.runFor(k.rig->m.mouseInterruptPeriod() * 4);
    EXPECT_EQ(w.pointerY, y1);
    EXPECT_EQ(k.previous.calls, 0);
}

TEST(KeyboardHook, ModeKeyFiveTogglesTheDisplayOnlyWithBitFour) {
    // Both values have control on (08h); only 18h adds bit 4, which allows the display switch.
    for (uint16_t flags : {0x18, 0x08}) {
        SCOPED_TRACE(flags);
        KeyRig k;
        DriverRig& rig = *k.rig;
        // Linear 40000h and 41000h are the segments 4000h and 4100h given as far pointers below.
        // The 409-line display is entered only when the driver has both blocks.
        std::memcpy(rig.m.memory() + 0x40000, kDigitFontStart, sizeof kDigitFontStart);
        std::memcpy(rig.m.memory() + 0x41000, kStatusLineStart, sizeof kStatusLineStart);
        rig.work().fontBuffer = MakeFar(0x4000, 0);
        rig.work().lineBuffer = MakeFar(0x4100, 0);
        rig.work().line409Blocks = 1;
        rig.work().functionFlags = flags;
        k.shiftByte() = 0x09;
        k.key(0x56, true);
        bool allowed = flags & kFlagLine409;
        EXPECT_EQ(rig.work().line409Active, allowed ? 1 : 0);
        EXPECT_EQ(rig.m.displayLines(), allowed ? 409 : 400);
        if (allowed) {
            EXPECT_EQ(rig.m.plane(0)[26 + 80 * 402], kDigitFontStart[3 * 28 + 1]);  // "320"
        }
        k.key(0x56, false);                       // its release does nothing
        EXPECT_EQ(rig.work().line409Active, allowed ? 1 : 0);
        k.key(0x56, true);
        // With bit 4 the second press switches the display off again; without it the display was
        // never on.
        EXPECT_EQ(rig.work().line409Active, 0);
        EXPECT_EQ(rig.m.displayLines(), 400);
        EXPECT_EQ(k.previous.calls, 0);
    }
}

TEST(KeyboardHook, ModeKeyFourRegistersTheLastShape) {
    KeyRig k;
    DriverRig& rig = *k.rig;
    const Shape start = rig.data().registeredShape;
    EXPECT_EQ(start.hotX, -1);
    EXPECT_EQ(start.hotY, 0);
    // A shape holds two 32-byte halves: the mask first, then the image.
    EXPECT_EQ(std::memcmp(start.masks, ArrowFrame().image.mask, 32), 0);
    EXPECT_EQ(std::memcmp(start.masks + 32, ArrowFrame().image.colour[0], 32), 0);

    uint8_t masks[64];
    // The 64 values all differ even after wrapping (51 gives 255, 52 gives 4), so a shifted or
    // swapped copy would not match.
    for (int i = 0; i < 64; ++i) masks[i] = uint8_t(i * 5);
    std::memcpy(rig.m.memory() + 0x20000, masks, 64);
    // Function 9 takes the hot spot in BX and CX and the masks at ES:DX, here 2000:0000, the
    // linear 20000h filled above.
    rig.call(Regs{.ax = 9, .bx = 3, .cx = 4, .dx = 0, .es = 0x2000});
    FarPtr set = rig.putFrames({SolidFrame(2)});
    rig.work().userFrame = set;
    rig.work().userCursorFlag = 1;
    k.shiftByte() = 0x09;
    k.key(0x55, true);
    const Shape& now = rig.data().registeredShape;
    EXPECT_EQ(std::memcmp(now.masks, masks, 64), 0);
    EXPECT_EQ(now.hotX, 3);
    EXPECT_EQ(now.hotY, 4);
    // The same key press also makes the user's frame set current and starts it from tick 0.
    EXPECT_TRUE(rig.work().currentFrame.get() == set);
    EXPECT_EQ(rig.work().frameTick, 0);
    // The work area's far pointer must lead to the same new masks in machine memory, where
    // programs can read them.
    FarPtr pointer = rig.work().registeredShape;
    EXPECT_EQ(std::memcmp(rig.m.memory() + pointer.linear(), masks, 64), 0);
}

}  // namespace
}  // namespace nezmo::test
