#include "host/clock/real_time_pacer.h"

#include <gtest/gtest.h>

namespace host {
namespace {

constexpr pc98::Nanos kMs = 1'000'000;

TEST(RealTimePacer, WaitsForRealTimeToCatchUpWithinBounds) {
    RealTimePacer p;
    p.start(1000 * kMs, 50 * kMs);
    // Virtual 300 ms on, real 100 ms on: wait the 200 ms difference.
    EXPECT_EQ(p.wait(1300 * kMs, 150 * kMs), 200 * kMs);
    // Real time ahead of virtual: no wait.
    EXPECT_EQ(p.wait(1300 * kMs, 450 * kMs), 0u);
}

TEST(RealTimePacer, FarAheadWaitsAtMostTheLimitAndStaysInStepAfterwards) {
    RealTimePacer p;
    p.start(0, 0);
    EXPECT_EQ(p.wait(10'000 * kMs, 0), pc98::Nanos(RealTimePacer::kMaxAhead));
    // After that wait the clocks count as in step: one virtual second more
    // is one real second to wait.
    pc98::Nanos real = pc98::Nanos(RealTimePacer::kMaxAhead);
    EXPECT_EQ(p.wait(11'000 * kMs, real), 1000 * kMs);
}

TEST(RealTimePacer, FarBehindDoesNotRaceToCatchUp) {
    RealTimePacer p;
    p.start(0, 0);
    EXPECT_EQ(p.wait(0, 5000 * kMs), 0u);  // five real seconds of slow work
    // Behind by the limit only: 150 virtual ms later, 50 ms are to wait.
    EXPECT_EQ(p.wait(150 * kMs, 5000 * kMs), 50 * kMs);
}

TEST(RealTimePacer, FirstWaitWithoutStartAnchorsThere) {
    RealTimePacer p;
    EXPECT_EQ(p.wait(777 * kMs, 3 * kMs), 0u);
    EXPECT_EQ(p.wait(877 * kMs, 3 * kMs), 100 * kMs);
}

}  // namespace
}  // namespace host
