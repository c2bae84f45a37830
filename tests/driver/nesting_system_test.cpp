// The driver among the machine's other interrupt handlers, on the booted
// system with the host-built driver and with the real NEZMO.COM: its end of
// interrupt when the mouse interrupt nests in a lower slave handler, the
// keyboard hook's inside a vertical-sync handler that enabled interrupts,
// and its private stack with a redraw nested in the BIOS keyboard handler
// that the hook chains to.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/workarea.h"
#include "driver/driver_data.h"
#include "tests/driver/booted_driver.h"

namespace nezmo::test {
namespace {

using pc98::Machine;
using pc98::Nanos;

constexpr uint16_t kStandInSegment = 0xFC00;  // host stand-ins, where no program lives
constexpr uint8_t kVsyncVector = 0x0A;
constexpr uint8_t kLowSlaveVector = 0x16;     // slave line 6, below the mouse
constexpr int kLowSlaveIrq = 14;

struct Entry {
    uint8_t vector;
    bool returned;
    bool operator==(const Entry&) const = default;
};

class DriverAmongHandlers : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (!BootedDriver::Available(GetParam())) GTEST_SKIP() << "no program files in this build";
        driver_ = std::make_unique<BootedDriver>(GetParam());
        ASSERT_TRUE(driver_->installed());
        work_ = driver_->work();
        m().setInterruptObserver([this](uint8_t v, bool returned) { entries_.push_back({v, returned}); });
    }

    Machine& m() { return driver_->m(); }
    void onVector(uint8_t n, std::function<void(Regs&)> h) {
        FarPtr at = MakeFar(kStandInSegment, uint16_t(n * 4));
        m().bind(at, std::move(h), kStandInSegment);
        m().setVector(n, at);
    }
    uint8_t inService(uint16_t commandPort) {
        m().out(commandPort, 0x0B);
        return m().in(commandPort);
    }
    // A slave handler's end: the slave, then the master once no slave line
    // is left in service.
    void endSlave() {
        m().out(0x08, 0x20);
        if (inService(0x08) == 0) m().out(0x00, 0x20);
    }
    int16_t workWord(size_t offset) { return driver_->workWord(offset); }
    void showCursor() {
        Regs r{.ax = 1};
        m().softInterrupt(0x33, r);
    }
    uint8_t* privateStack() { return m().memory() + work_.linear() + offsetof(DriverData, privateStack); }
    void paintStack(uint8_t v) { std::fill_n(privateStack(), kPrivateStackBytes, v); }
    int stackUsed(uint8_t v) {
        const uint8_t* s = privateStack();
        int untouched = 0;
        while (untouched < kPrivateStackBytes && s[untouched] == v) ++untouched;
        return kPrivateStackBytes - untouched;
    }
    // Runs `act` twice on stacks painted with two patterns and gives the
    // deepest use seen: a pushed byte may equal one pattern, not both.
    int deepestUse(const std::function<void()>& act) {
        int deepest = 0;
        for (uint8_t v : {uint8_t(0x5A), uint8_t(0xA5)}) {
            paintStack(v);
            act();
            deepest = std::max(deepest, stackUsed(v));
        }
        return deepest;
    }

    std::unique_ptr<BootedDriver> driver_;
    FarPtr work_;
    std::vector<Entry> entries_;
};

TEST_P(DriverAmongHandlers, MouseInterruptInALowerSlaveHandlerEndsOnlyTheSlave) {
    uint8_t master = 0xFF, slave = 0xFF;
    onVector(kLowSlaveVector, [&](Regs&) {
        m().setInterruptRequest(kLowSlaveIrq, false);
        m().setInterruptFlag(true);
        m().charge(m().mouseInterruptPeriod());
        m().setInterruptFlag(false);
        master = inService(0x00);
        slave = inService(0x08);
        endSlave();
    });
    m().out(0x0A, uint8_t(m().in(0x0A) & ~0x40));
    m().queueMouseMotion(7, 0);
    m().runFor(m().mouseInterruptPeriod() + Machine::kEventSpacing);
    const int16_t x = workWord(offsetof(WorkArea, pointerX));
    entries_.clear();
    m().setInterruptRequest(kLowSlaveIrq, true);
    EXPECT_EQ(entries_, (std::vector<Entry>{{0x16, false}, {0x15, false}, {0x15, true}, {0x16, true}}));
    EXPECT_EQ(master, 0x80) << "the cascade stays in service for the outer slave handler";
    EXPECT_EQ(slave, 0x40);
    EXPECT_EQ(inService(0x00), 0x00);
    EXPECT_EQ(inService(0x08), 0x00);

    // And the mouse goes on.
    m().queueMouseMotion(5, 0);
    m().runFor(m().mouseInterruptPeriod() + Machine::kEventSpacing);
    EXPECT_EQ(workWord(offsetof(WorkArea, pointerX)), x + 5);
}

TEST_P(DriverAmongHandlers, KeyPassedOnInsideAVsyncHandlerLeavesItsLineInService) {
    uint8_t afterKey = 0xFF;
    onVector(kVsyncVector, [&](Regs&) {
        m().setInterruptFlag(true);
        m().queueKey(0x1D, true);
        m().charge(2 * Machine::kEventSpacing);
        m().setInterruptFlag(false);
        afterKey = inService(0x00);
        m().out(0x02, uint8_t(m().in(0x02) | 0x04));  // once is enough
        m().out(0x00, 0x20);
    });
    m().runFor(Machine::kEventSpacing);
    m().out(0x02, uint8_t(m().in(0x02) & ~0x04));
    m().out(0x64, 0);
    m().runFor(3 * Machine::kEventSpacing);
    EXPECT_EQ(afterKey, 0x04) << "the keyboard's interrupt is ended once, by the BIOS";
    EXPECT_EQ(inService(0x00), 0x00);
    EXPECT_EQ(m().memory()[0x0528], 1) << "the key reached the BIOS";
}

// The deepest use of the private stack: a redraw alone, and one nested in
// the BIOS keyboard handler that the hook chains to (the hook's frame lies
// below it), with the cursor only and with the 409-line display and loupe.
// Only real code uses the stack; the host build runs the same for the
// nesting and the redraw.
TEST_P(DriverAmongHandlers, RedrawNestedInTheBiosKeyboardHandlerFitsThePrivateStack) {
    const Nanos period = m().mouseInterruptPeriod();
    // Each redraw goes to a new place across the middle of the screen, where
    // the loupe moves to another corner.
    int16_t target = 340;
    auto place = [&] {
        target = int16_t(target + 1);
        Regs r{.ax = 4, .cx = uint16_t(target - 40), .dx = 180};
        m().softInterrupt(0x33, r);
        m().queueMouseMotion(40, 40);
    };
    auto redrew = [&] {
        EXPECT_EQ(workWord(offsetof(WorkArea, pointerX)), target);
        EXPECT_EQ(workWord(offsetof(WorkArea, drawnX)), target) << "the interrupt redrew";
    };
    auto redraw = [&] {
        place();
        m().runFor(period + Machine::kEventSpacing);
        redrew();
    };
    // The key arrives just before a mouse tick, which then waits behind the
    // hook until the BIOS handler enables interrupts.  The rate written
    // again starts the ticks afresh, the first one period on; the period is
    // longer than the spacing of input events, so the key can follow the
    // motion in time.
    ASSERT_GT(period, Machine::kEventSpacing);
    auto nested = [&] {
        m().runFor(Machine::kEventSpacing);
        place();
        const Nanos tick = m().now() + period;
        m().out(0xBFDB, m().memory()[work_.linear() + offsetof(WorkArea, interruptRate)]);
        m().schedule(tick - 1000, [&] { m().queueKey(0x1D, true); });
        entries_.clear();
        m().runFor(period + Machine::kEventSpacing);
        EXPECT_EQ(entries_, (std::vector<Entry>{{0x09, false}, {0x15, false}, {0x15, true}, {0x09, true}}));
        redrew();
    };
    struct Figure {
        const char* what;
        int bytes;
    };
    std::vector<Figure> figures;
    for (const char* setup : {"", "NZMUT /M5++ /M6+"}) {
        SCOPED_TRACE(setup);
        if (*setup) {
            ASSERT_EQ(driver_->run(setup), 0);
        }
        showCursor();
        const int alone = deepestUse(redraw);
        const int inKeyboard = deepestUse(nested);
        if (GetParam()) {
            EXPECT_GT(alone, 0);
            EXPECT_GT(inKeyboard, alone);
            EXPECT_LT(inKeyboard, kPrivateStackBytes);
            figures.push_back({*setup ? "409 lines and loupe, alone" : "cursor, alone", alone});
            figures.push_back({*setup ? "409 lines and loupe, in the keyboard handler" : "cursor, in the keyboard handler",
                               inKeyboard});
        }
    }
    for (const Figure& f : figures) {
        std::printf("private stack, %s: %d of %d bytes\n", f.what, f.bytes, kPrivateStackBytes);
        RecordProperty(f.what, f.bytes);
    }
}

INSTANTIATE_TEST_SUITE_P(Builds, DriverAmongHandlers, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "RealCode" : "HostBuilt"; });

}  // namespace
}  // namespace nezmo::test
