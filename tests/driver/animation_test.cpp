// Cursor animation: frames stepping by delay and next, the redraw that
// frameTick -1 asks for, and the shape match that selects the user's set.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/driver/rig.h"

namespace nezmo::test {
namespace {

// Frames lie one behind the other, so the distance in bytes divided by the frame size is the
// index. Only offsets are compared, which requires both pointers to have the same segment.
int FrameIndex(DriverRig& rig, FarPtr first) {
    FarPtr now = rig.work().currentFrame;
    return int(now.off - first.off) / int(sizeof(CursorFrame));
}

TEST(Animation, FramesStepByDelayAndNext) {
    DriverRig rig;
    // The last number is a step relative to the current frame, so -2 on the third leads back to
    // the first.
    FarPtr set = rig.putFrames({SolidFrame(1, 10, 1), SolidFrame(2, 10, 1), SolidFrame(3, 10, -2)});
    rig.work().userCursorFlag = 1;
    rig.work().userFrame = set;
    // The user frame and its flag are set before the reset and the show, so that the animation
    // starts from frame 0 of this set.
    rig.call(Regs{.ax = 0});
    rig.call(Regs{.ax = 1});
    std::vector<int> seen;
    for (int i = 1; i <= 31; ++i) {
        rig.interrupt();
        seen.push_back(FrameIndex(rig, set));
    }
    std::vector<int> want;
    // With a delay of 10 the 10th interrupt is the first to step: interrupts 1 to 9 give 0, 10
    // gives 1, 20 gives 2 and 30 wraps to 0.
    for (int i = 1; i <= 31; ++i) want.push_back((i / 10) % 3);
    EXPECT_EQ(seen, want);
    // The still pointer is redrawn on each step: the picture is frame 0's colour again.
    EXPECT_EQ(rig.m.plane(0)[320 / 8 + 80 * 200], 0xFF);
    EXPECT_EQ(rig.m.plane(1)[320 / 8 + 80 * 200], 0x00);
}

TEST(Animation, DelayOneRedrawsEveryInterrupt) {
    DriverRig rig;
    FarPtr set = rig.putFrames({SolidFrame(1, 1, 1), SolidFrame(2, 1, -1)});
    rig.work().userCursorFlag = 1;
    rig.work().userFrame = set;
    rig.call(Regs{.ax = 0});
    rig.call(Regs{.ax = 1});
    for (int i = 0; i < 4; ++i) {
        rig.interrupt();
        // The step comes before the check, so the first interrupt already shows the second frame,
        // colour 2. Bit 0 of the colour goes to plane 0 and bit 1 to plane 1.
        uint8_t colour = (i % 2 == 0) ? 2 : 1;
        EXPECT_EQ(rig.m.plane(0)[40 + 80 * 200], (colour & 1) ? 0xFF : 0x00) << i;
        EXPECT_EQ(rig.m.plane(1)[40 + 80 * 200], (colour & 2) ? 0xFF : 0x00) << i;
    }
}

TEST(Animation, SetFrameWithDelayZeroStepsAtTheFirstInterrupt) {
    DriverRig rig;
    FarPtr set = rig.putFrames({SolidFrame(1, 0, 1), SolidFrame(2, 0, 0)});
    rig.call(Regs{.ax = 1});
    // Subfunction 9 in BX takes a frame at ES:DX and makes it current at once, without waiting for
    // an interrupt.
    rig.call(Regs{.ax = kPrivateFunctionCode, .bx = 9, .dx = set.off, .es = set.seg});
    EXPECT_EQ(FrameIndex(rig, set), 0);
    rig.interrupt();
    EXPECT_EQ(FrameIndex(rig, set), 1);
    rig.interrupt(5);
    EXPECT_EQ(FrameIndex(rig, set), 1);   // delay 0 and next 0: stays
}

TEST(Animation, HidingFreezesTheFrameAndRestartsTheTick) {
    DriverRig rig;
    FarPtr set = rig.putFrames({SolidFrame(1, 3, 1), SolidFrame(2, 3, -1)});
    rig.work().userCursorFlag = 1;
    rig.work().userFrame = set;
    rig.call(Regs{.ax = 0});
    rig.call(Regs{.ax = 1});
    // The third interrupt steps to frame 1 and the fourth counts one tick of its delay.
    rig.interrupt(4);
    EXPECT_EQ(FrameIndex(rig, set), 1);
    rig.call(Regs{.ax = 2});
    rig.interrupt(10);
    EXPECT_EQ(FrameIndex(rig, set), 1);
    EXPECT_EQ(rig.work().frameTick, 0);
    rig.call(Regs{.ax = 1});
    // Three full interrupts are needed after the show. Had the old tick survived the hide, the
    // second one here would already have made 1 + 2 = 3 and stepped.
    rig.interrupt(2);
    EXPECT_EQ(FrameIndex(rig, set), 1);
    rig.interrupt();
    EXPECT_EQ(FrameIndex(rig, set), 0);
}

TEST(Animation, RegisteredShapeSelectsTheUserSetOnlyWithTheUserFlag) {
    for (uint8_t flag : {0, 1}) {
        SCOPED_TRACE(int(flag));
        DriverRig rig;
        FarPtr set = rig.putFrames({SolidFrame(5, 0, 0)});
        rig.work().userFrame = set;
        rig.work().userCursorFlag = flag;
        // The registered shape starts as the arrow's first 64 bytes.
        std::memcpy(rig.m.memory() + 0x20000, rig.data().registeredShape.masks, 64);
        rig.call(Regs{.ax = 1});
        // Passes the mask shape at 2000:0000, linear 20000h, where the copy was placed. It matches
        // the registered one in both rounds, so the flag alone decides between the user's set and
        // the converted frame.
        rig.call(Regs{.ax = 9, .bx = 0, .cx = 0, .dx = 0, .es = 0x2000});
        if (flag) {
            EXPECT_TRUE(rig.work().currentFrame.get() == set);
            EXPECT_EQ(rig.work().frameTick, 0);
        } else {
            EXPECT_TRUE(rig.work().currentFrame.get() == ConvertedFrameAddress());
            EXPECT_EQ(rig.work().frameTick, -1);
        }
        // Changing the shape must not count as another show.
        EXPECT_EQ(rig.work().showCount, 1);
    }
}

TEST(Animation, HotSpotChangeMovesThePictureWhileThePointerStays) {
    DriverRig rig;
    // Both frames have the same colour, so only the hot spot can make the planes differ.
    CursorFrame a = SolidFrame(1, 1, 1), b = SolidFrame(1, 1, -1);
    b.hotX = 8;
    FarPtr set = rig.putFrames({a, b});
    rig.fillPattern();
    Planes before = rig.planes();
    rig.work().userCursorFlag = 1;
    rig.work().userFrame = set;
    rig.call(Regs{.ax = 0});
    rig.call(Regs{.ax = 1});
    rig.interrupt();
    // The pointer stays at 320 and the hot spot of 8 puts the picture's left edge at 312. The
    // reference is built on the original background, so the strip that frame a covered must have
    // been restored too.
    EXPECT_TRUE(rig.planes() == Reference(before, b.image, 312, 200));
    rig.interrupt();
    EXPECT_TRUE(rig.planes() == Reference(before, a.image, 320, 200));
}

}  // namespace
}  // namespace nezmo::test
