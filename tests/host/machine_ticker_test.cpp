/*
 * Counts the callbacks a ticker makes while runFor moves a machine's virtual time on, so the
 * results do not depend on the host's speed.
 */
#include "host/clock/machine_ticker.h"

#include <gtest/gtest.h>

#include <memory>

namespace host {
namespace {

constexpr pc98::Nanos kMs = 1'000'000;

TEST(MachineTicker, TicksEveryPeriodOfVirtualTimeUntilStopped) {
    pc98::Machine m;
    MachineTicker ticker;
    int ticks = 0;
    ticker.start(m, 20 * kMs, [&] { ++ticks; });
    m.runFor(100 * kMs);
    // 100 ms / 20 ms = 5: a tick at both ends of the run would make 6.
    EXPECT_EQ(ticks, 5);
    ticker.stop();
    m.runFor(100 * kMs);
    EXPECT_EQ(ticks, 5);
}

TEST(MachineTicker, StartingAgainDropsTheEarlierTicks) {
    pc98::Machine first, second;
    MachineTicker ticker;
    int onFirst = 0, onSecond = 0;
    ticker.start(first, 10 * kMs, [&] { ++onFirst; });
    ticker.start(second, 10 * kMs, [&] { ++onSecond; });
    first.runFor(50 * kMs);
    second.runFor(50 * kMs);
    EXPECT_EQ(onFirst, 0);
    EXPECT_EQ(onSecond, 5);
}

TEST(MachineTicker, ATickerGoneBeforeItsMachineRunsOnLeavesNoTick) {
    pc98::Machine m;
    int ticks = 0;
    auto ticker = std::make_unique<MachineTicker>();
    ticker->start(m, 10 * kMs, [&] { ++ticks; });
    // The machine and the counter outlive the ticker, so a tick left scheduled would show in the
    // count.
    ticker.reset();
    m.runFor(50 * kMs);
    EXPECT_EQ(ticks, 0);
}

}  // namespace
}  // namespace host
