// The mouse interrupt's motion pipeline: counts and buttons in, pointer and
// button records out.
#include <gtest/gtest.h>

#include "driver/pc98_io.h"
#include "tests/driver/rig.h"

namespace nezmo::test {
namespace {

// One interrupt's input and expected outcome. A case names only what differs from the defaults,
// while wantX and wantY have none and have to be given each time.
struct Case {
    const char* name;
    uint16_t flags = kFlagKeyboard;   // functionFlags
    // Counts are multiplied by 8 and divided by this, so 8 is one pixel per count. With 16, 5
    // counts give 40 / 16 = 2 pixels; with 0 taken as 1 they give 40.
    int16_t ratioX = 8;
    // Under acceleration a count is squared, divided by this and given its sign back: 10 gives 100
    // / 5 = 20, but 2 gives 4 / 5 = 0. A key step of 2 is lost in the same way.
    uint16_t accelDivisor = 5;
    int16_t startX = 320;
    uint8_t swap = 0;
    uint8_t shiftByte = 0;            // BIOS shift state
    uint16_t lastKey = 0;
    int dx = 0, dy = 0;
    bool leftDown = false;
    int16_t wantX, wantY;
    uint16_t wantLeftPresses = 0, wantRightPresses = 0;
    // This can lie outside the range: a press during a move from 637 by 4 is recorded at 641,
    // while the pointer itself is held at 639.
    int16_t wantPressX = 0;           // of the button that was pressed
};

TEST(Motion, CountsBecomePointerMotionAndRecords) {
    const Case cases[] = {
        {.name = "plain count", .dx = 5, .wantX = 325, .wantY = 200},
        {.name = "mickey ratio 16 halves and truncates", .ratioX = 16, .dx = 5, .wantX = 322, .wantY = 200},
        {.name = "negative count truncates towards zero", .ratioX = 16, .dx = -5, .wantX = 318, .wantY = 200},
        {.name = "ratio 0 acts as 1", .ratioX = 0, .dx = 5, .wantX = 360, .wantY = 200},
        {.name = "acceleration drops small counts", .flags = kFlagAcceleration, .dx = 2, .dy = 1, .wantX = 320, .wantY = 200},
        {.name = "acceleration squares", .flags = kFlagAcceleration, .dx = 10, .dy = 30, .wantX = 340, .wantY = 380},
        {.name = "acceleration keeps the sign", .flags = kFlagAcceleration, .accelDivisor = 1, .dx = -3, .wantX = 311, .wantY = 200},
        {.name = "acceleration divisor 0 acts as 1", .flags = kFlagAcceleration, .accelDivisor = 0, .dx = 4, .wantX = 336, .wantY = 200},
        {.name = "wrap re-enters exactly at the opposite edge", .flags = kFlagWrapAround, .startX = 639, .dx = 4, .wantX = 0, .wantY = 200},
        {.name = "wrap from the left edge", .flags = kFlagWrapAround, .startX = 1, .dx = -4, .wantX = 639, .wantY = 200},
        {.name = "limit keeps the unlimited press position", .startX = 637, .dx = 4, .leftDown = true, .wantX = 639,
         .wantY = 200, .wantLeftPresses = 1, .wantPressX = 641},
        {.name = "swapped buttons", .swap = 1, .leftDown = true, .wantX = 320, .wantY = 200, .wantRightPresses = 1,
         .wantPressX = 320},
        {.name = "keyboard control: up key moves up, mouse ignored", .shiftByte = 0x09, .lastKey = 0x3A, .dx = 50,
         .leftDown = true, .wantX = 320, .wantY = 198},
        {.name = "keyboard control needs every mask key", .shiftByte = 0x08, .lastKey = 0x3A, .dx = 5, .wantX = 325,
         .wantY = 200},
        {.name = "key step 2 is lost to acceleration", .flags = kFlagKeyboard | kFlagAcceleration, .shiftByte = 0x09,
         .lastKey = 0x3C, .wantX = 320, .wantY = 200},
        {.name = "left-button key presses", .shiftByte = 0x09, .lastKey = 0x29, .wantX = 320, .wantY = 200,
         .wantLeftPresses = 1, .wantPressX = 320},
    };
    // Each case gets a rig of its own, so counters and the key state start afresh and the order of
    // the cases does not matter.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DriverRig rig;
        WorkArea& w = rig.work();
        w.functionFlags = c.flags;
        w.mickeyRatioX = c.ratioX;
        w.accelDivisor = c.accelDivisor;
        w.pointerX = c.startX;
        w.swapButtons = c.swap;
        w.lastKeyCode = c.lastKey;
        rig.m.memory()[0x053A] = c.shiftByte;
        if (c.dx || c.dy) rig.move(c.dx, c.dy);
        if (c.leftDown) rig.button(0, true);
        rig.interrupt();
        EXPECT_EQ(w.pointerX, c.wantX);
        EXPECT_EQ(w.pointerY, c.wantY);
        EXPECT_EQ(w.leftPressCount, c.wantLeftPresses);
        EXPECT_EQ(w.rightPressCount, c.wantRightPresses);
        // The position is compared only when a press is expected, so the other cases may leave
        // wantPressX at 0.
        if (c.wantLeftPresses) {
            EXPECT_EQ(w.leftPressX, c.wantPressX);
        }
        if (c.wantRightPresses) {
            EXPECT_EQ(w.rightPressX, c.wantPressX);
        }
        EXPECT_EQ(w.irqBusy, 0);
    }
}

// Events queued before an interrupt are handled together, and motion is applied before the button
// is recorded. The press therefore lands at (323, 198), not at the starting point (320, 200).
TEST(Motion, ButtonsKeepPressAndReleaseRecordsAndMotionSums) {
    DriverRig rig;
    WorkArea& w = rig.work();
    rig.button(1, true);
    rig.move(3, -2);
    rig.interrupt();
    EXPECT_EQ(w.rightButton, 1);
    EXPECT_EQ(w.rightPressCount, 1);
    EXPECT_EQ(w.rightPressX, 323);
    EXPECT_EQ(w.rightPressY, 198);
    rig.button(1, false);
    rig.move(1, 1);
    rig.interrupt();
    EXPECT_EQ(w.rightButton, 0);
    EXPECT_EQ(w.rightReleaseCount, 1);
    EXPECT_EQ(w.rightReleaseX, 324);
    // The sums run on over both interrupts: 3 + 1 = 4 across and -2 + 1 = -1 down.
    EXPECT_EQ(w.motionX, 4);
    EXPECT_EQ(w.motionY, -1);
    rig.button(2, true);
    rig.interrupt();
    EXPECT_EQ(w.middleButton, 1);
    EXPECT_EQ(w.leftPressCount + w.rightPressCount, 1);  // the middle button keeps no records
}

TEST(Motion, ReturningCursorStepsHomeAfterTheDelay) {
    DriverRig rig;
    WorkArea& w = rig.work();
    w.functionFlags = kFlagReturning;
    w.pointerX = 330;
    // 500 interrupts without motion are still waiting time; the next one takes the first step of
    // one pixel.
    rig.interrupt(500);
    EXPECT_EQ(w.pointerX, 330);
    rig.interrupt();
    EXPECT_EQ(w.pointerX, 329);
    // Nine steps are left from 329, so the other eleven interrupts also check that the pointer
    // stops at 320 and does not overshoot.
    rig.interrupt(20);
    EXPECT_EQ(w.pointerX, 320);
    EXPECT_EQ(w.pointerY, 200);

    rig.move(1, 0);  // any motion starts the count again
    rig.interrupt();
    // The motion took the pointer to 321 and set the idle count back, so another 500 interrupts
    // must pass without a step.
    rig.interrupt(500);
    EXPECT_EQ(w.pointerX, 321);

    DriverRig slow;
    slow.work().functionFlags = kFlagReturning;
    slow.work().pointerX = 330;
    slow.work().mickeyRatioX = 16;
    // This is 20 interrupts beyond the delay, yet at ratio 16 each step becomes 8 / 16 = 0 pixels
    // and the pointer stays.
    slow.interrupt(520);
    EXPECT_EQ(slow.work().pointerX, 330);  // the one-pixel step scales to nothing
}

TEST(Motion, KeysHeldUnderKeyboardControlRepeatUntilReleased) {
    DriverRig rig;
    WorkArea& w = rig.work();
    // Both mask bits, 0x08 and 0x01, have to be set in the shift byte before keys steer the
    // pointer.
    rig.m.memory()[0x053A] = 0x09;
    w.lastKeyCode = 0x3C;  // right
    rig.interrupt(3);
    // A held key acts at every interrupt: three steps of 2 pixels from 320.
    EXPECT_EQ(w.pointerX, 326);
    w.keyStep = 0x0104;    // only the low byte counts
    rig.interrupt();
    EXPECT_EQ(w.pointerX, 330);
    // The release code is the make code with bit 7 set, 0x3C + 0x80 = 0xBC. It must also clear the
    // key's entry in keyDown.
    w.lastKeyCode = 0xBC;  // released
    rig.interrupt();
    EXPECT_EQ(w.pointerX, 330);
    EXPECT_EQ(w.keyDown[kKeyRight], 0);
}

// The limits are passed in reverse order, 100 and then 10. The larger still acts as the maximum,
// since the pointer ends at 100. The same Regs can be reused because call() works on a copy.
TEST(Motion, RangeSetByFunctionsAppliesAtTheNextInterrupt) {
    DriverRig rig;
    Regs r;
    r.ax = 7;
    r.cx = 100;
    r.dx = 10;
    rig.call(r);
    r.ax = 4;
    r.cx = 500;
    r.dx = 200;
    rig.call(r);
    EXPECT_EQ(rig.work().pointerX, 500);  // function 4 does not limit
    rig.interrupt();
    EXPECT_EQ(rig.work().pointerX, 100);
}

}  // namespace
}  // namespace nezmo::test
