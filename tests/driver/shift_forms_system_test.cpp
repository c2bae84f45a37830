// Keyboard control ends with the shift keys released for the BIOS, whichever
// way it keeps the shift byte: apart, or rebuilt from the key-state bitmap at
// the next shift key (where a release the hook swallowed but left in the
// bitmap would bring SHIFT back); any other key let go under control is
// released in the bitmap too.  The host-built driver and NEZMO.COM.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "tests/driver/booted_driver.h"

namespace nezmo::test {
namespace {

using pc98::Machine;
using pc98::ShiftByteForm;

constexpr uint32_t kShiftByte = 0x053A;
constexpr uint32_t kShiftKeyMap = 0x0538;   // keys 70h-77h; 0539h: 78h-7Fh

class ShiftForms : public ::testing::TestWithParam<std::tuple<bool, ShiftByteForm>> {
protected:
    void SetUp() override {
        if (!BootedDriver::Available(std::get<0>(GetParam()))) GTEST_SKIP() << "no program files in this build";
        driver_ = std::make_unique<BootedDriver>(std::get<0>(GetParam()), std::get<1>(GetParam()));
        ASSERT_TRUE(driver_->installed());
    }
    void key(uint8_t make, bool down) {
        driver_->m().queueKey(make, down);
        driver_->m().runFor(2 * Machine::kEventSpacing);
    }
    std::vector<uint16_t> strokes() {
        std::vector<uint16_t> got;
        for (;;) {
            Regs r{.ax = 0x0500};
            driver_->m().softInterrupt(0x18, r);
            if (r.bh() == 0) return got;
            got.push_back(r.ax);
        }
    }
    uint8_t keyState(uint8_t group) {
        Regs r{.ax = uint16_t(0x0400 | group)};
        driver_->m().softInterrupt(0x18, r);
        return r.ah();
    }

    std::unique_ptr<BootedDriver> driver_;
};

TEST_P(ShiftForms, ShiftKeyReleasedUnderControlIsReleasedForTheBios) {
    // The mask's keys are SHIFT and GRPH; either SHIFT key gives SHIFT.
    for (uint8_t shift : {uint8_t(0x70), uint8_t(0x7D)}) {
        SCOPED_TRACE(shift == 0x70 ? "SHIFT" : "right SHIFT");
        strokes();
        key(shift, true);
        key(0x73, true);                         // GRPH: now under control
        EXPECT_EQ(driver_->bios(kShiftByte), 0x09);
        key(0x3A, true);                         // up: consumed
        key(0x3A, false);
        key(shift, false);                       // consumed; the hook releases it
        key(0x73, false);                        // a shift key for the BIOS again
        EXPECT_EQ(driver_->bios(kShiftByte), 0x00);
        EXPECT_EQ(driver_->bios(kShiftKeyMap), 0x00);
        EXPECT_EQ(driver_->bios(kShiftKeyMap + 1), 0x00);
        EXPECT_EQ(keyState(0x0E), 0x00);
        EXPECT_EQ(keyState(0x0F), 0x00);
        key(0x1D, true);
        key(0x1D, false);
        EXPECT_EQ(strokes(), std::vector<uint16_t>{0x1D61}) << "a small a: SHIFT is up for the BIOS";
    }
}

// A key that was down before control came into force and is let go under
// it: the hook takes the release, so it releases the key in the bitmap too,
// or INT 18h AH=04h (and a BIOS that rebuilds from the bitmap) has it held.
TEST_P(ShiftForms, KeyLetGoUnderControlLeavesTheKeyStateBitmap) {
    constexpr uint8_t kA = 0x1D, kAGroup = kA / 8, kABit = 1 << (kA & 7);
    key(kA, true);                               // passed on: down for the BIOS
    EXPECT_EQ(keyState(kAGroup), kABit);
    key(0x70, true);
    key(0x73, true);                             // now under control
    key(kA, false);                              // consumed
    EXPECT_EQ(keyState(kAGroup), 0x00);
    key(0x73, false);                            // consumed, released by the hook
    key(0x70, false);
    EXPECT_EQ(keyState(kAGroup), 0x00);
    EXPECT_EQ(driver_->bios(kShiftByte), 0x00);
}

INSTANTIATE_TEST_SUITE_P(
    BiosForms, ShiftForms,
    ::testing::Combine(::testing::Values(false, true), ::testing::Values(ShiftByteForm::Bitmap, ShiftByteForm::Separate)),
    [](const ::testing::TestParamInfo<std::tuple<bool, ShiftByteForm>>& i) {
        return std::string(std::get<0>(i.param) ? "RealCode" : "HostBuilt") +
               (std::get<1>(i.param) == ShiftByteForm::Bitmap ? "OnBitmapBios" : "OnSeparateBios");
    });

}  // namespace
}  // namespace nezmo::test
