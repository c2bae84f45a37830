// Options 1, 2, D, G, I, S and Z.
#include <cstring>

#include "common/private_function.h"
#include "platform/machine/machine.h"
#include "tests/util/nzmut_fixture.h"

namespace nzmut_test {
namespace {

using Options = NzmutTest;

// The arguments follow the array, not the option's spelling: byte 0 holds the first sign of /D as
// 1 or 0, byte 1 the second sign and byte 2 the digit between them, so /D-2+ gives 0, 1, 2.
void Utility(const WorkArea& w, uint8_t a, uint8_t b, uint8_t c) {
    EXPECT_EQ(w.utilityBytes[0], a);
    EXPECT_EQ(w.utilityBytes[1], b);
    EXPECT_EQ(w.utilityBytes[2], c);
}

TEST_F(Options, DirectSettings) {
    // A later option sees what an earlier one left: /Z after /Z0 reports 120Hz. Refused values
    // change nothing, so /Z4 keeps rate 1 and prints the current rate, and /Dx1- keeps the 1, 1, 2
    // of /D+2+. In /D+5+ the first sign counts, but the 5 and the sign after it do not.
    RunCases({
        {"/Z", 0, " 1:/Z\n現在の割り込み周波数[ 60Hz].\n", nullptr},
        {"/Z4", 0, " 1:/Z4\n現在の割り込み周波数[ 60Hz].\n", [](auto&, auto& w) { EXPECT_EQ(w.interruptRate, 1); }},
        {"/Z0 /Z", 0, " 1:/Z0\n 2:/Z\n現在の割り込み周波数[120Hz].\n",
         [](auto&, auto& w) { EXPECT_EQ(w.interruptRate, 0); }},
        {"/Z3", 0, " 1:/Z3\n", [](auto&, auto& w) { EXPECT_EQ(w.interruptRate, 3); }},
        {"/S", 0, " 1:/S\n左右のボタンが入替えられてません.\n", nullptr},
        {"/S+ /S", 0, " 1:/S+\n 2:/S\n左右のボタンが入替えられてます.\n",
         [](auto&, auto& w) { EXPECT_EQ(w.swapButtons, 1); }},
        {"/S+ /S-", 0, " 1:/S+\n 2:/S-\n", [](auto&, auto& w) { EXPECT_EQ(w.swapButtons, 0); }},
        {"/D+1-", 0, " 1:/D+1-\n", [](auto&, auto& w) { Utility(w, 1, 0, 1); }},
        {"/D+ /D-2+", 0, " 1:/D+\n 2:/D-2+\n", [](auto&, auto& w) { Utility(w, 0, 1, 2); }},
        {"/D+5+", 0, " 1:/D+5+\n", [](auto&, auto& w) { Utility(w, 1, 0, 0); }},
        {"/D+2+ /Dx1-", 0, " 1:/D+2+\n 2:/Dx1-\n", [](auto&, auto& w) { Utility(w, 1, 1, 2); }},
        {"/U /L", 0, " 1:/U\n 2:/L\n", nullptr},
    });
}

TEST_F(Options, RateTakesEffectAtTheReset) {
    Install();
    EXPECT_EQ(Run("NZMUT /Z2"), 0);
    // The period is read from the machine, not the work area, so the setting must have reached the
    // mouse interrupt itself. Rates 0, 1 and 2 mean 120, 60 and 30 Hz.
    EXPECT_EQ(system_->machine().mouseInterruptPeriod(), pc98::Nanos(1'000'000'000) / 30);
}

TEST_F(Options, ShowAndHideTheCursorOnAGraphicScreen) {
    Install();
    EXPECT_EQ(Run("NZMUT /1"), 0);
    EXPECT_EQ(Work().showCount, 1);
    EXPECT_TRUE(system_->machine().graphicDisplayOn());
    EXPECT_TRUE(system_->machine().sixteenColourMode());
    // The display switched on through the controller is in BIOS byte 054Ch
    // too, so a later AH=42h by anyone keeps it on.
    Regs area;
    area.ax = 0x4200;
    area.cx = 0xC000;
    system_->machine().softInterrupt(0x18, area);
    EXPECT_TRUE(system_->machine().graphicDisplayOn());
    EXPECT_EQ(Run("NZMUT /2"), 0);
    // One step down from the 1 that /1 left would give 0, so -1 holds only if the count is reset
    // first.
    EXPECT_EQ(Work().showCount, -1);  // hidden by the start-up reset, then once more
    EXPECT_TRUE(system_->machine().graphicDisplayOn());
}

TEST_F(Options, GListsTheRegisteredShape) {
    Install();
    EXPECT_EQ(Run("NZMUT /G"), 0);
    const uint8_t* shape = Memory(Work().registeredShape);
    std::string expected = kHead + " 1:/G\n登録カーソル形状の取得\n";
    char text[16];
    for (int i = 0; i < 64; ++i) {
        std::snprintf(text, sizeof text, "0x%x,", shape[i]);
        expected += text;
        if (i % 8 == 7) expected += "\n";
    }
    for (int i = 0; i < 2; ++i) {
        // Each word is signed and stored low byte first: FFh, FFh joins to 65535, which the cast
        // turns into -1.
        std::snprintf(text, sizeof text, "%d,\n", int(int16_t(shape[64 + 2 * i] | (shape[65 + 2 * i] << 8))));
        expected += text;
    }
    EXPECT_EQ(out_, expected);
    // The expected text is built from the same memory as the output, so only this check pins the
    // hot spot's actual values.
    EXPECT_TRUE(Contains(out_, "-1,\n0,\n"));  // the registered hot spot starts at (-1, 0)
}

TEST_F(Options, IReturnsSettingsToStartValuesAndKeepsTheRest) {
    Install();
    WriteFile("A.SNC", "0,0,1,1,30,3,4,3,8,7,16,409,40,0,0,0,409,0,0");
    ASSERT_EQ(Run("NZMUT /M1+3 /M4+7 /Z3 /S+ /D+1+ /K48,50,4b,4d,1c,34,35,03 /MK4,10 /VDA /V4A"), 0) << out_;
    Regs ratio;
    // Function 0Fh sets the mickey ratio to 3 and 4, so the 8 and 8 expected after /I cannot be
    // values left untouched.
    ratio.ax = 0x0F;
    ratio.cx = 3;
    ratio.dx = 4;
    Int33(ratio);
    WorkArea before = Work();
    ASSERT_EQ(before.keyStep, 7);

    EXPECT_EQ(Run("NZMUT /I"), 0);
    EXPECT_EQ(out_, kHead + " 1:/I\n");
    WorkArea w = Work();
    WorkArea start;
    // Most expected values come from the routine that fills in the start values, so this test need
    // not repeat them.
    FillWorkAreaStartValues(start);
    EXPECT_EQ(w.interruptRate, 1);
    EXPECT_EQ(w.mickeyRatioX, 8);
    EXPECT_EQ(w.mickeyRatioY, 8);
    EXPECT_EQ(w.keyStep, start.keyStep);
    EXPECT_EQ(w.returnDelay, start.returnDelay);
    EXPECT_EQ(0, std::memcmp(w.keyCodes, start.keyCodes, sizeof w.keyCodes));
    EXPECT_EQ(w.shiftMask, start.shiftMask);
    EXPECT_EQ(0, std::memcmp(w.modeKeys, start.modeKeys, sizeof w.modeKeys));
    EXPECT_EQ(0, std::memcmp(w.indicatorColours, start.indicatorColours, 2));
    EXPECT_EQ(0, std::memcmp(w.sync400, start.sync400, sizeof w.sync400));
    EXPECT_EQ(0, std::memcmp(w.sync409, start.sync409, sizeof w.sync409));
    // Kept: switches, divisor, swap, the utility's bytes.
    EXPECT_TRUE(w.functionFlags & kFlagAcceleration);
    EXPECT_EQ(w.accelDivisor, 3);
    EXPECT_EQ(w.swapButtons, 1);
    EXPECT_EQ(0, std::memcmp(w.utilityBytes, before.utilityBytes, 3));
    // Rate 1 must also reach the machine, which /Z3 had set to another rate.
    EXPECT_EQ(system_->machine().mouseInterruptPeriod(), pc98::Nanos(1'000'000'000) / 60);
}

}  // namespace
}  // namespace nzmut_test
