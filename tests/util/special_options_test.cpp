// Options M1-M4, M6, MK and K.
#include <cstring>

#include "common/private_function.h"
#include "tests/util/nzmut_fixture.h"

namespace nzmut_test {
namespace {

using SpecialOptions = NzmutTest;

// Makes a check for one switch after the command; the state before is ignored. The mask result is
// compared with 0 because a set flag has the value of its bit, not 1.
auto Flag(uint16_t bit, bool on) {
    return [bit, on](const WorkArea&, const WorkArea& w) { EXPECT_EQ((w.functionFlags & bit) != 0, on); };
}

// Each row fixes the whole output as well as the WorkArea. A bare option such as /M1 reports the
// state without changing it, and a parameter of 0 is replaced: /M1+0 gives divisor 5. An unknown
// option such as /M7 is reported, but the options after it still run and the exit code stays 0.
TEST_F(SpecialOptions, SwitchesAndTheirParameters) {
    RunCases({
        {"/M1+3", 0, " 1:/M1+3\n加速装置 >ON\nspeed>3\n",
         [](auto&, auto& w) {
             EXPECT_TRUE(w.functionFlags & kFlagAcceleration);
             EXPECT_EQ(w.accelDivisor, 3);
         }},
        {"/M1+0", 0, " 1:/M1+0\n加速装置 >ON\nspeed>5\n", [](auto&, auto& w) { EXPECT_EQ(w.accelDivisor, 5); }},
        {"/M1+ /M1- /M1", 0, " 1:/M1+\n加速装置 >ON\nspeed>5\n 2:/M1-\n加速装置 >OFF\n 3:/M1\n加速装置 >OFF\nspeed>5\n",
         Flag(kFlagAcceleration, false)},
        {"/M2+ /M2", 0, " 1:/M2+\n上下左右ループ移動 >ON\n 2:/M2\n上下左右ループ移動 >ON\n", Flag(kFlagWrapAround, true)},
        {"/M3+10,20,30", 0, " 1:/M3+10,20,30\n帰ってくるカーソル >ON\n",
         [](auto&, auto& w) {
             // The three parameters are the home x, the home y and the delay. They go together:
             // /M3+10,20 ends with an error before the flag is set, and the /M2+ behind it is not
             // run.
             EXPECT_TRUE(w.functionFlags & kFlagReturning);
             EXPECT_EQ(w.homeX, 10);
             EXPECT_EQ(w.homeY, 20);
             EXPECT_EQ(w.returnDelay, 30);
         }},
        {"/M3+700,500,9", 0, " 1:/M3+700,500,9\n帰ってくるカーソル >ON\n",
         [](auto&, auto& w) {
             EXPECT_EQ(w.homeX, 639);  // brought into the range by the driver
             EXPECT_EQ(w.homeY, 399);
         }},
        {"/M3+70000,-5,70000", 0, " 1:/M3+70000,-5,70000\n帰ってくるカーソル >ON\n",
         [](auto&, auto& w) {
             // Both ends of the range are tested: 70000 comes out as the right edge and -5 as 0.
             EXPECT_EQ(w.homeX, 639);
             EXPECT_EQ(w.homeY, 0);
             EXPECT_EQ(w.returnDelay, 65535);  // held, not wrapped round to 4464
         }},
        {"/M3+", 0, " 1:/M3+\n帰ってくるカーソル >ON\n",
         [](auto& b, auto& w) {
             // Without parameters the switch goes on and the earlier home and delay stay.
             EXPECT_EQ(w.homeX, b.homeX);
             EXPECT_EQ(w.returnDelay, b.returnDelay);
         }},
        {"/M3+10,20 /M2+", 1, " 1:/M3+10,20\n帰ってくるカーソルオプションが足りません\n",
         [](auto&, auto& w) { EXPECT_EQ(w.functionFlags & (kFlagReturning | kFlagWrapAround), 0); }},
        {"/M4+5", 0, " 1:/M4+5\nキーボードで移動 >ON\n", [](auto&, auto& w) { EXPECT_EQ(w.keyStep, 5); }},
        {"/M4+0 /M4-", 0, " 1:/M4+0\nキーボードで移動 >ON\n 2:/M4-\nキーボードで移動 >OFF\n",
         [](auto&, auto& w) {
             // A step of 0 would not move the pointer; 2 is stored in its place. Switching off
             // afterwards clears the flag but keeps the step.
             EXPECT_EQ(w.keyStep, 2);
             EXPECT_FALSE(w.functionFlags & kFlagKeyboard);
         }},
        {"/M6+2 /M6", 0, " 1:/M6+2\n目が(MEGA)ルーペ >ON\n 2:/M6\n目が(MEGA)ルーペ >ON\n",
         [](auto&, auto& w) {
             // The number after /M6+ is stored as the interrupt rate, the same field that /Z sets.
             EXPECT_TRUE(w.functionFlags & kFlagLoupe);
             EXPECT_EQ(w.interruptRate, 2);
         }},
        {"/M6+ /M6-", 0, " 1:/M6+\n目が(MEGA)ルーペ >ON\n 2:/M6-\n目が(MEGA)ルーペ >OFF\n", Flag(kFlagLoupe, false)},
        {"/M7 /M2+", 0, " 1:/M7\nunknown opsion </M7>. 2:/M2+\n上下左右ループ移動 >ON\n", Flag(kFlagWrapAround, true)},
    });
}

TEST_F(SpecialOptions, ModeKeys) {
    // The table starts at mode 1, so /MK4 writes entry 3 and /MK5 entry 4.
    auto key = [](int entry, uint16_t code) {
        return [entry, code](const WorkArea&, const WorkArea& w) { EXPECT_EQ(w.modeKeys[entry], code); };
    };
    // Compares the whole table, so a refused key that landed in another entry would be noticed
    // too.
    auto unchanged = [](const WorkArea& b, const WorkArea& w) {
        EXPECT_EQ(0, std::memcmp(b.modeKeys, w.modeKeys, sizeof w.modeKeys));
    };
    // Codes are hexadecimal in either case. 0, 55h and 6Bh are accepted, while 57h and 6Ch are out
    // of range and end the command line with exit code 1. /MK3 is echoed and ignored without an
    // error.
    RunCases({
        {"/MK4,55", 0, " 1:/MK4,55\nMODE 4 KEY <55h>\n", key(3, 0x55)},
        {"/mk5,6B", 0, " 1:/mk5,6B\nMODE 5 KEY <6bh>\n", key(4, 0x6B)},
        {"/MK4,0", 0, " 1:/MK4,0\nMODE 4 KEY <0h>\n", key(3, 0)},
        {"/MK3,55", 0, " 1:/MK3,55\n", unchanged},
        {"/MK4,57 /M2+", 1, " 1:/MK4,57\nパラメーター範囲 ERROR\n", unchanged},
        {"/MK5,6c", 1, " 1:/MK5,6c\nパラメーター範囲 ERROR\n", unchanged},
        {"/MK4 /M2+", 1, " 1:/MK4\nパラメーター ERROR\n", unchanged},
        {"/MK4,zz", 1, " 1:/MK4,zz\nパラメーター ERROR\n", unchanged},
    });
}

TEST_F(SpecialOptions, KeysOfKeyboardControl) {
    const std::string defaults = "default :3a,3d,3b,3c,29,2a,2b,09\n";
    // The listing in the order of the parameters: four directions, three buttons, then the shift
    // mask.
    auto listing = [](const char* v[8]) {
        return std::string("移動\nup    :") + v[0] + "\ndown  :" + v[1] + "\nleft  :" + v[2] + "\nright :" + v[3] +
               "\nボタン\nleft  :" + v[4] + "\nright :" + v[5] + "\nmid   :" + v[6] + "\nシフト制御\nshift :" + v[7] +
               "\n\n";
    };
    // The values are printed back in lower case without leading zeros, so 4B becomes 4bh and 03
    // becomes 3h.
    const char* given[8] = {"48h", "50h", "4bh", "4dh", "1ch", "34h", "35h", "3h"};
    // With seven codes given, the missing mask is listed as two dashes.
    const char* seven[8] = {"3ah", "3dh", "3bh", "3ch", "29h", "2ah", "2bh", "--"};
    const char* badMask[8] = {"3ah", "3dh", "3bh", "3ch", "29h", "2ah", "2bh", "0h"};
    const char* badKey[8] = {"3ah", "3dh", "3bh", "3ch", "29h", "2ah", "6ch", "9h"};
    // Refused lists must not be stored even in part, although the listing before the error shows
    // the values as typed.
    auto unchanged = [](const WorkArea& b, const WorkArea& w) {
        EXPECT_EQ(0, std::memcmp(b.keyCodes, w.keyCodes, sizeof w.keyCodes));
        EXPECT_EQ(b.shiftMask, w.shiftMask);
    };
    RunCases({
        {"/K48,50,4B,4D,1c,34,35,03", 0, " 1:/K48,50,4B,4D,1c,34,35,03\n" + listing(given) + defaults,
         [](auto&, auto& w) {
             const uint8_t codes[7] = {0x48, 0x50, 0x4B, 0x4D, 0x1C, 0x34, 0x35};
             EXPECT_EQ(0, std::memcmp(w.keyCodes, codes, 7));
             EXPECT_EQ(w.shiftMask, 0x03);
         }},
        {"/K3a,3d,3b,3c,29,2a,2b /M2+", 1,
         " 1:/K3a,3d,3b,3c,29,2a,2b\n" + listing(seven) + defaults + "ERROR\nコードは８つ指定してください。現在（7）\n",
         unchanged},
        {"/K3a,3d,3b,3c,29,2a,2b,00", 1,
         " 1:/K3a,3d,3b,3c,29,2a,2b,00\n" + listing(badMask) + defaults + "ERROR\nシフトデータは0以外にしてください。\n",
         unchanged},
        {"/K3a,3d,3b,3c,29,2a,6c,09 /M2+", 1,
         " 1:/K3a,3d,3b,3c,29,2a,6c,09\n" + listing(badKey) + defaults + "ERROR\nKEYコードデータの範囲が違います.\n",
         unchanged},
    });
}

TEST_F(SpecialOptions, KRefusesMaskAboveFiveShiftBitsAndAnEmptyList) {
    Install();
    // 20h is bit 5, just above the five bits of 1Fh. It gets the same message as a mask of 0.
    EXPECT_EQ(Run("NZMUT /K3a,3d,3b,3c,29,2a,2b,20"), 1);
    EXPECT_TRUE(Contains(out_, "ERROR\nシフトデータは0以外にしてください。\n"));
    // An empty list is counted as 0 codes and refused like any other short one.
    EXPECT_EQ(Run("NZMUT /K"), 1);
    EXPECT_TRUE(Contains(out_, "ERROR\nコードは８つ指定してください。現在（0）\n"));
}

}  // namespace
}  // namespace nzmut_test
