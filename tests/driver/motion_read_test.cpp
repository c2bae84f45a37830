// Motion that lands while the mouse interrupt reads the bus mouse, on the
// booted system with the host-built driver and with the real NEZMO.COM: the
// counts keep running during the interrupt, and the driver's reading must
// neither tear (a carry between its nibble reads) nor lose what lands.
#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "common/workarea.h"
#include "driver/pc98_io.h"
#include "tests/driver/booted_driver.h"

namespace nezmo::test {
namespace {

struct Case {
    bool realDriver;
    int landsAfter;   // the one count lands after this read of port A (0-3: Y high, Y low, X high, X low)
    const char* what;
    friend void PrintTo(const Case& c, std::ostream* os) {
        *os << (c.realDriver ? "NEZMO.COM, " : "host-built driver, ") << c.what;
    }
};

std::string Name(const testing::TestParamInfo<Case>& info) {
    return std::string(info.param.realDriver ? "Com" : "Host") + info.param.what;
}

class MotionDuringRead : public testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        if (!BootedDriver::Available(GetParam().realDriver)) GTEST_SKIP() << "the real-mode programs are not built";
        driver_ = std::make_unique<BootedDriver>(GetParam().realDriver);
        ASSERT_TRUE(driver_->installed());
    }
    int16_t pointerX() { return driver_->workWord(offsetof(WorkArea, pointerX)); }

    std::unique_ptr<BootedDriver> driver_;
};

// Three interrupts.  The first is timed: where its port accesses fall after
// its entry; 15 counts land after it.  The second reads those 15 while one
// more count lands between two of its port reads, at the same place after
// its entry.  The third reads what is left.  Each reading is the motion
// since the previous latch, so the pointer moves 15 and then 1 (mickey
// ratio 8: a pixel a count).
TEST_P(MotionDuringRead, IsSeenWholeByTheNextReading) {
    pc98::Machine& m = driver_->m();
    ASSERT_GT(m.mouseInterruptPeriod(), pc98::Machine::kEventSpacing) << "the count lands at once only then";
    const int16_t start = pointerX();
    int phase = 0;
    pc98::Nanos entry = 0, landing = 0;
    std::vector<int16_t> after;
    m.setInterruptObserver([&](uint8_t vector, bool returned) {
        if (vector != kMouseVector) return;
        if (!returned) {
            entry = m.now();
            if (phase == 0) m.setPortTrace(true);
            if (phase == 1) m.schedule(entry + landing, [&m] { m.queueMouseMotion(1, 0); });
            return;
        }
        if (phase == 0) {
            std::vector<pc98::Nanos> reads, writes;
            for (const pc98::PortAccess& a : m.portLog()) {
                if (a.time < entry) continue;
                if (a.port == kMousePortA && !a.write) reads.push_back(a.time);
                if (a.port == kMousePortC && a.write) writes.push_back(a.time);
            }
            m.setPortTrace(false);
            m.portLog().clear();
            ASSERT_EQ(reads.size(), 4u);
            ASSERT_EQ(writes.size(), 5u);
            const int i = GetParam().landsAfter;
            const pc98::Nanos next = i < 3 ? reads[size_t(i) + 1] : writes[4];
            landing = (reads[size_t(i)] + next) / 2 - entry;
            m.queueMouseMotion(15, 0);
        } else {
            after.push_back(int16_t(pointerX() - start));
        }
        ++phase;
    });
    while (phase < 3) m.runFor(m.mouseInterruptPeriod());
    m.setInterruptObserver({});
    EXPECT_EQ(after, (std::vector<int16_t>{15, 16}));
}

INSTANTIATE_TEST_SUITE_P(Driver, MotionDuringRead,
                         testing::Values(Case{false, 2, "BetweenTheXNibbles"}, Case{false, 3, "AfterTheLastRead"},
                                         Case{true, 2, "BetweenTheXNibbles"}, Case{true, 3, "AfterTheLastRead"}),
                         Name);

}  // namespace
}  // namespace nezmo::test
