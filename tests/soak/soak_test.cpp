// The soak as unit tests: a short seeded run of the host-compiled programs,
// and a shorter one with the driver and utility as real program files.
// NZ_SOAK_SECONDS and NZ_SOAK_COM_SECONDS (virtual seconds) and NZ_SOAK_SEED
// choose longer or other runs.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "tests/soak/soak.h"

namespace {

uint64_t FromEnv(const char* name, uint64_t fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::strtoull(v, nullptr, 10) : fallback;
}

void RunAndReport(uint64_t seconds, const std::vector<std::filesystem::path>& programFiles = {}) {
    uint32_t seed = uint32_t(FromEnv("NZ_SOAK_SEED", 1));
    soak::Soak s(seed, programFiles);
    EXPECT_TRUE(s.Run(seconds));
    const soak::Figures& f = s.figures();
    using ull = unsigned long long;
    std::printf("soak seed %u: %llu virtual ms, %llu events (%llu INT 33h calls, %llu utility runs), "
                "%llu checkpoints (cursor seen at %llu, pointer moved at %llu, loupe on at %llu, 409 lines at %llu), "
                "%llu invariant checks\n",
                seed, ull(f.virtualMs), ull(f.events), ull(f.int33Calls), ull(f.utilityRuns), ull(f.checkpoints),
                ull(f.cursorSeen), ull(f.pointerMoved), ull(f.loupeOn), ull(f.line409On), ull(f.checks));
    const pc98::InputCounts& in = f.input;
    std::printf("  input delivered: %llu motions (%llu counts, %llu latched by the driver), %llu buttons, "
                "%llu keys (%llu read by the keyboard interrupt, %llu overwritten unread), %llu refused; "
                "longest stretch without input %llu ms\n",
                ull(in.motions), ull(in.countsMoved), ull(in.countsLatched), ull(in.buttons), ull(in.keys),
                ull(in.keysRead), ull(in.keysOverwritten), ull(in.refused), ull(f.longestQuietMs));
    std::printf("  mouse interrupts: %llu (%llu moved the pointer, %llu redrew, %llu animation steps); "
                "loupe on screen %llu ms, 409-line display %llu ms\n",
                ull(f.mouseInterrupts), ull(f.motionInterrupts), ull(f.redraws), ull(f.animationSteps),
                ull(f.loupeMs), ull(f.line409Ms));
    if (!programFiles.empty()) std::printf("  real code: %llu instructions\n", ull(f.guestInstructions));
}

TEST(Soak, SeededUseKeepsEveryInvariant) { RunAndReport(FromEnv("NZ_SOAK_SECONDS", 120)); }

#ifdef NZ_DOS_DIR
// The real driver runs far slower than its host-compiled twin: a few virtual
// seconds here (half a minute), the long runs by hand.
TEST(Soak, SeededUseOfTheRealDriverAndUtilityKeepsEveryInvariant) {
    const std::filesystem::path dir = NZ_DOS_DIR;
    RunAndReport(FromEnv("NZ_SOAK_COM_SECONDS", 30), {dir / "NEZMO.COM", dir / "NZMUT.COM"});
}
#endif

}  // namespace
