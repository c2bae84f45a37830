// The soak as a unit test: a short seeded run by default; NZ_SOAK_SECONDS
// (virtual seconds) and NZ_SOAK_SEED choose a longer or other run.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "tests/soak/soak.h"

namespace {

uint64_t FromEnv(const char* name, uint64_t fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::strtoull(v, nullptr, 10) : fallback;
}

TEST(Soak, SeededUseKeepsEveryInvariant) {
    uint64_t seconds = FromEnv("NZ_SOAK_SECONDS", 120);
    uint32_t seed = uint32_t(FromEnv("NZ_SOAK_SEED", 1));
    soak::Soak s(seed);
    EXPECT_TRUE(s.Run(seconds));
    const soak::Figures& f = s.figures();
    std::printf("soak seed %u: %llu virtual ms, %llu events (%llu INT 33h calls, %llu utility runs), "
                "%llu checkpoints (cursor seen at %llu, pointer moved at %llu, loupe on at %llu, 409 lines at %llu), "
                "%llu invariant checks\n",
                seed, (unsigned long long)f.virtualMs, (unsigned long long)f.events,
                (unsigned long long)f.int33Calls, (unsigned long long)f.utilityRuns,
                (unsigned long long)f.checkpoints, (unsigned long long)f.cursorSeen,
                (unsigned long long)f.pointerMoved, (unsigned long long)f.loupeOn,
                (unsigned long long)f.line409On, (unsigned long long)f.checks);
}

}  // namespace
