// The virtual clock: busy-waits on status ports end, idle time is skipped,
// and the same inputs always give the same run.
#include <vector>

#include "tests/machine/fixture.h"

namespace pc98::test {
namespace {

using TimingTest = MachineTest;

TEST_F(TimingTest, RetraceBusyWaitsEndWithTheFrameTiming) {
    struct Case {
        uint16_t port;
    };
    for (Case c : {Case{0x60}, Case{0xA0}}) {
        SCOPED_TRACE(c.port);
        // Wait for the end of a retrace, then the start of the next and its end.
        while (m.in(c.port) & 0x20) {}
        while (!(m.in(c.port) & 0x20)) {}
        Nanos start = m.now();
        while (m.in(c.port) & 0x20) {}
        Nanos sync = m.now() - start;
        while (!(m.in(c.port) & 0x20)) {}
        Nanos frame = m.now() - start;
        EXPECT_NEAR(double(sync), 322'000.0, 3'000.0);
        EXPECT_NEAR(1e9 / double(frame), 56.4, 0.1);
    }
}

TEST_F(TimingTest, HorizontalBlankComesAndGoes) {
    int blank = 0, shown = 0;
    for (int i = 0; i < 400; ++i) (m.in(0xA0) & 0x40) ? ++blank : ++shown;
    EXPECT_GT(blank, 50);
    EXPECT_GT(shown, 200);
}

TEST_F(TimingTest, RunUntilSkipsToEventsAndRunsScheduledWorkInOrder) {
    std::vector<int> order;
    m.schedule(5'000, [&] { order.push_back(2); });
    m.schedule(1'000, [&] { order.push_back(1); });
    m.schedule(5'000, [&] { order.push_back(3); });
    m.runUntil(4'000);
    EXPECT_EQ(order, (std::vector<int>{1}));
    EXPECT_EQ(m.now(), 4'000u);
    m.runUntil(1'000'000'000'000ull);  // an hour of nothing: no stepping
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(m.now(), 1'000'000'000'000ull);
}

TEST_F(TimingTest, PortAccessesAndInterruptsCostVirtualTime) {
    Nanos t = m.now();
    m.in(0x41);
    EXPECT_EQ(m.now() - t, 1'000u);
    t = m.now();
    Regs r;
    sys::intr(0x80, r);
    EXPECT_EQ(m.now() - t, 2'000u);
    t = m.now();
    sys::poke8(MakeFar(0x1000, 0), 1);
    EXPECT_EQ(m.now(), t);
}

// A small run with a mouse handler that reads the counts and a key reader.
std::vector<PortAccess> TracedRun() {
    Machine m;
    MachineScope scope(m);
    m.setPortTrace(true);
    m.bind(MakeFar(0x2000, 0), [&](Regs&) {
        for (uint8_t sel : {0x70, 0x50, 0x30, 0x10}) {
            m.out(0x7FDD, sel);
            m.in(0x7FD9);
        }
        m.out(0x7FDD, 0x80);
        m.out(0x08, 0x20);
        m.out(0x00, 0x20);
    }, 0x2000);
    m.setVector(0x15, MakeFar(0x2000, 0));
    m.bind(MakeFar(0x2000, 4), [&](Regs&) {
        m.in(0x41);
        m.out(0x00, 0x20);
    }, 0x2000);
    m.setVector(0x09, MakeFar(0x2000, 4));
    m.out(0x0A, 0x51);
    m.out(0xBFDB, 1);
    m.out(0x7FDD, 0x00);
    m.queueMouseMotion(300, -5);
    m.queueKey(0x1D, true);
    m.queueMouseButton(0, true);
    m.queueKey(0x1D, false);
    m.runFor(200'000'000);
    return m.portLog();
}

TEST(DeterminismTest, SameInputsGiveTheSameRun) {
    auto a = TracedRun();
    auto b = TracedRun();
    ASSERT_EQ(a.size(), b.size());
    ASSERT_GT(a.size(), 100u);
    for (size_t i = 0; i < a.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(a[i].time, b[i].time);
        EXPECT_EQ(a[i].port, b[i].port);
        EXPECT_EQ(a[i].value, b[i].value);
        EXPECT_EQ(a[i].write, b[i].write);
    }
}

}  // namespace
}  // namespace pc98::test
