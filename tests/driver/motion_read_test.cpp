// Motion that lands while the mouse interrupt reads the bus mouse, on the
// booted system with the host-built driver and with the real NEZMO.COM: the
// counts keep running during the interrupt, and the driver's reading must
// neither tear (a carry between its nibble reads) nor lose what lands.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <unistd.h>
#include <vector>

#include "common/private_function.h"
#include "common/workarea.h"
#include "driver/driver.h"
#include "driver/pc98_io.h"
#include "platform/dos/system.h"

namespace nezmo::test {
namespace {

namespace fs = std::filesystem;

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
        dir_ = fs::temp_directory_path() / ("nezmo_read_" + std::to_string(getpid()));
        fs::create_directories(dir_);
        if (GetParam().realDriver) {
#ifdef NZ_DOS_DIR
            fs::copy_file(fs::path(NZ_DOS_DIR) / "NEZMO.COM", dir_ / "NEZMO.COM", fs::copy_options::overwrite_existing);
#else
            GTEST_SKIP() << "the real-mode programs are not built";
#endif
        }
        pc98::SystemSettings settings;
        settings.driveDir = dir_.string();
        system_ = std::make_unique<pc98::System>(settings);
        system_->machine().setNoteSink({});
        system_->registerProgram(kNezmoProgram);
        system_->setConsoleSink([](int, const char*, size_t) {});
        ASSERT_EQ(system_->run("NEZMO"), 0);
        pc98::MachineScope scope(system_->machine());
        Regs r{.ax = kPrivateFunctionCode, .bx = kPrivWorkArea};
        sys::intr(0x33, r);
        work_ = MakeFar(r.bx, r.dx).linear();
    }
    void TearDown() override {
        system_.reset();
        fs::remove_all(dir_);
    }
    int16_t pointerX() {
        const uint8_t* p = system_->machine().memory() + work_ + offsetof(WorkArea, pointerX);
        return int16_t(p[0] | p[1] << 8);
    }

    fs::path dir_;
    std::unique_ptr<pc98::System> system_;
    uint32_t work_ = 0;
};

// Three interrupts.  The first is timed: where its port accesses fall after
// its entry; 15 counts land after it.  The second reads those 15 while one
// more count lands between two of its port reads, at the same place after
// its entry.  The third reads what is left.  Each reading is the motion
// since the previous latch, so the pointer moves 15 and then 1 (mickey
// ratio 8: a pixel a count).
TEST_P(MotionDuringRead, IsSeenWholeByTheNextReading) {
    pc98::Machine& m = system_->machine();
    pc98::MachineScope scope(m);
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
