// What the driver does after each option: the settings take effect.
#include "common/private_function.h"
#include "platform/machine/machine.h"
#include "tests/util/nzmut_fixture.h"

namespace nzmut_test {
namespace {

class Effects : public NzmutTest {
protected:
    // Sets the position through function 4 of INT 33h, then lets time pass so that the driver's
    // interrupts can act on it.
    void MoveTo(int16_t x, int16_t y) {
        Regs r;
        r.ax = 4;
        r.cx = uint16_t(x);
        r.dx = uint16_t(y);
        Int33(r);
        Wait(50);
    }
    int16_t X() { return Work().pointerX; }
    int16_t Y() { return Work().pointerY; }
    void Key(uint8_t code, bool down) {
        system_->machine().queueKey(code, down);
        Wait(30);
    }
};

TEST_F(Effects, AccelerationMovesThePointerFarther) {
    Install();
    ASSERT_EQ(Run("NZMUT /M1-"), 0);
    system_->machine().queueMouseMotion(12, 0);
    Wait(200);
    // Only the distance from the start at 320 is kept, so the two runs can be compared although
    // each begins anew.
    int plain = X() - 320;
    ASSERT_EQ(Run("NZMUT /M1+2"), 0);  // the reset puts the pointer back at 320
    system_->machine().queueMouseMotion(12, 0);
    Wait(200);
    EXPECT_EQ(plain, 12);
    EXPECT_GT(X() - 320, plain);
}

TEST_F(Effects, WrapAroundReentersOnTheOtherSide) {
    Install();
    ASSERT_EQ(Run("NZMUT /M2+"), 0);
    // Ten counts from 635 pass the right edge at 639. A pointer that merely stopped there would
    // stay in the right half.
    MoveTo(635, 200);
    system_->machine().queueMouseMotion(10, 0);
    Wait(200);
    EXPECT_LT(X(), 320);
}

TEST_F(Effects, ReturningCursorGoesHome) {
    Install();
    ASSERT_EQ(Run("NZMUT /M3+100,100,5"), 0);
    MoveTo(200, 150);
    Wait(3000);
    EXPECT_EQ(X(), 100);
    EXPECT_EQ(Y(), 100);
}

TEST_F(Effects, KeysMoveThePointerAfterKAndM4) {
    Install();
    // Up on 3Ah with only SHIFT as the mask, step 4.
    ASSERT_EQ(Run("NZMUT /K3a,3d,3b,3c,29,2a,2b,01 /M4+4"), 0);
    // The mask key goes down before the movement key and comes up after it, so the mask holds for
    // the whole press.
    Key(0x70, true);
    Key(0x3A, true);
    Wait(200);
    Key(0x3A, false);
    Key(0x70, false);
    EXPECT_LT(Y(), 200);
    EXPECT_EQ(X(), 320);
}

TEST_F(Effects, ModeKey5SwitchesOnlyWhileTheBlocksAreHeld) {
    Install();
    ASSERT_EQ(Run("NZMUT /M5+"), 0);
    auto modeKey5 = [this] {  // SHIFT and GRPH held (the start mask), then VF5
        Key(0x70, true);
        Key(0x73, true);
        Key(0x56, true);
        Key(0x56, false);
        Key(0x73, false);
        Key(0x70, false);
        Wait(100);
    };
    modeKey5();
    EXPECT_EQ(system_->machine().displayLines(), 409);
    modeKey5();
    EXPECT_EQ(system_->machine().displayLines(), 400);
    ASSERT_EQ(Run("NZMUT /I"), 0);
    // The same keys that switched twice above must now leave the display at 400 lines.
    modeKey5();
    EXPECT_EQ(system_->machine().displayLines(), 400);
    EXPECT_EQ(Work().line409Active, 0);
}

TEST_F(Effects, LoupeShowsInTheOppositeCorner) {
    Install();
    auto cornerInk = [this] {
        int ink = 0;
        for (int plane = 0; plane < 4; ++plane)
            for (int y = 336; y < 392; ++y)
                for (int col = 72; col < 79; ++col) ink += system_->machine().plane(plane)[y * 80 + col] != 0;
        return ink;
    };
    ASSERT_EQ(Run("NZMUT /1"), 0);
    MoveTo(100, 100);
    // The comparison run: an ordinary cursor at (100, 100) leaves the corner empty, so what
    // appears there later comes from the loupe.
    EXPECT_EQ(cornerInk(), 0);
    ASSERT_EQ(Run("NZMUT /1 /M6+"), 0);
    MoveTo(100, 100);
    EXPECT_GT(cornerInk(), 0);
}

}  // namespace
}  // namespace nzmut_test
