// The cost of the driver's mouse interrupt: in host time with and without a
// redraw, in bus operations per redraw, and the machine's speed against real
// time while the driver redraws on every interrupt at 120 Hz.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>

#include "common/line409_start.h"
#include "tests/driver/rig.h"

namespace nezmo::test {
namespace {

constexpr uint16_t kFontSegment = 0x4000;
constexpr uint16_t kLineSegment = 0x4100;

enum Extras { kPlain = 0, kLoupe = 1, kStatus = 2 };

void Prepare(DriverRig& rig, int extras) {
    rig.fillPattern();
    if (extras & kStatus) {
        std::memcpy(rig.m.memory() + kFontSegment * 16u, kDigitFontStart, sizeof kDigitFontStart);
        std::memcpy(rig.m.memory() + kLineSegment * 16u, kStatusLineStart, sizeof kStatusLineStart);
        rig.work().fontBuffer = MakeFar(kFontSegment, 0);
        rig.work().lineBuffer = MakeFar(kLineSegment, 0);
        rig.work().line409Blocks = 1;
        rig.callPrivate(6, 5, 2);
    }
    rig.call(Regs{.ax = 1});
    if (extras & kLoupe) rig.callPrivate(6, 6, 1);
}

// One interrupt; `moving` makes the pointer differ from where it was drawn.
void Interrupt(benchmark::State& state, bool moving, int extras) {
    DriverRig rig;
    Prepare(rig, extras);
    int16_t x = 100;
    uint64_t planes0 = rig.m.planeWriteCount(), tiles0 = rig.m.tileWriteCount();
    for (auto _ : state) {
        if (moving) rig.work().pointerX = x = int16_t(x == 100 ? 101 : 100);
        rig.interrupt();
    }
    double n = double(state.iterations());
    state.counters["plane_writes"] = double(rig.m.planeWriteCount() - planes0) / n;
    state.counters["tile_writes"] = double(rig.m.tileWriteCount() - tiles0) / n;
}

void BM_InterruptRedraw(benchmark::State& s) { Interrupt(s, true, kPlain); }
void BM_InterruptStill(benchmark::State& s) { Interrupt(s, false, kPlain); }
void BM_InterruptRedrawLoupe(benchmark::State& s) { Interrupt(s, true, kLoupe); }
void BM_InterruptRedrawStatus(benchmark::State& s) { Interrupt(s, true, kStatus); }
void BM_InterruptRedrawLoupeStatus(benchmark::State& s) { Interrupt(s, true, kLoupe | kStatus); }
BENCHMARK(BM_InterruptRedraw);
BENCHMARK(BM_InterruptStill);
BENCHMARK(BM_InterruptRedrawLoupe);
BENCHMARK(BM_InterruptRedrawStatus);
BENCHMARK(BM_InterruptRedrawLoupeStatus);

// The picture alone: a show draws it (after saving, which only reads); the
// counts are per picture row, the charger's give-back included.
void BM_DrawArrowPerRow(benchmark::State& state) {
    DriverRig rig;
    rig.work().pointerX = 100;
    uint64_t planes = 0, tiles = 0;
    for (auto _ : state) {
        uint64_t p0 = rig.m.planeWriteCount(), t0 = rig.m.tileWriteCount();
        rig.call(Regs{.ax = 1});
        planes += rig.m.planeWriteCount() - p0;
        tiles += rig.m.tileWriteCount() - t0;
        rig.call(Regs{.ax = 2});
    }
    double rows = 16.0 * double(state.iterations());
    state.counters["plane_writes_per_row"] = double(planes) / rows;
    state.counters["tile_writes_per_row"] = double(tiles) / rows;
}
BENCHMARK(BM_DrawArrowPerRow);

// Virtual seconds per real second with the mouse interrupt at 120 Hz and an
// animated cursor whose every frame lasts one interrupt (a redraw each time).
void Speed(benchmark::State& state, int extras) {
    DriverRig rig;
    rig.work().interruptRate = 0;
    rig.call(Regs{.ax = 0});
    FarPtr set = rig.putFrames({SolidFrame(3, 1, 1), SolidFrame(12, 1, -1)});
    Prepare(rig, extras);
    rig.callPrivate(9, 0, set.off);
    Regs frame{.ax = kPrivateFunctionCode, .bx = 9, .dx = set.off, .es = set.seg};
    rig.call(frame);
    rig.m.setInterruptFlag(true);
    constexpr pc98::Nanos kSpan = 1'000'000'000;   // one virtual second
    double virtualNs = 0, realNs = 0;
    uint64_t planes0 = rig.m.planeWriteCount();
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        rig.m.runFor(kSpan);
        auto t1 = std::chrono::steady_clock::now();
        virtualNs += double(kSpan);
        realNs += double(std::chrono::duration_cast<std::chrono::nanoseconds>(t1 - t0).count());
    }
    state.counters["x_realtime"] = virtualNs / realNs;
    state.counters["interrupt_hz"] = 1e9 / double(rig.m.mouseInterruptPeriod());
    state.counters["plane_writes_per_s"] = double(rig.m.planeWriteCount() - planes0) / double(state.iterations());
}

void BM_SpeedRedrawEveryInterrupt(benchmark::State& s) { Speed(s, kPlain); }
void BM_SpeedRedrawLoupeStatus(benchmark::State& s) { Speed(s, kLoupe | kStatus); }
BENCHMARK(BM_SpeedRedrawEveryInterrupt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpeedRedrawLoupeStatus)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace nezmo::test

BENCHMARK_MAIN();
