// Speed of the machine: virtual against real time with the mouse interrupt
// running, and the cost of the calls programs make most.
#include <benchmark/benchmark.h>

#include <chrono>

#include "platform/api.h"
#include "platform/machine/machine.h"

namespace {

using pc98::Machine;

// The mouse interrupt at 120 Hz with a handler that reads the counts as a
// driver does and ends the interrupt.  Counter "ratio": virtual seconds run
// per real second (the goal is at least 10,000).
void BM_MouseInterruptRealTimeRatio(benchmark::State& state) {
    Machine m;
    pc98::MachineScope scope(m);
    m.setNoteSink({});
    m.bind(MakeFar(0x2000, 0x100), [&](Regs&) {
        for (uint8_t sel : {0x70, 0x50, 0x30, 0x10}) {
            m.out(0x7FDD, sel);
            m.in(0x7FD9);
        }
        m.out(0x7FDD, 0x80);
        m.out(0x08, 0x20);
        m.out(0x00, 0x20);
    }, 0x2000);
    m.setVector(0x15, MakeFar(0x2000, 0x100));
    m.out(0x0A, 0x51);
    m.out(0xBFDB, 0);
    m.out(0x7FDD, 0x00);

    constexpr pc98::Nanos kSlice = 10'000'000'000;  // 10 virtual seconds per iteration
    pc98::Nanos virtualRun = 0;
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        m.runFor(kSlice);
        virtualRun += kSlice;
    }
    double real = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["ratio"] = double(virtualRun) / 1e9 / real;
    state.counters["interrupts"] = benchmark::Counter(double(state.iterations()) * 1200, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MouseInterruptRealTimeRatio)->Unit(benchmark::kMillisecond);

void BM_SoftwareInterrupt(benchmark::State& state) {
    Machine m;
    pc98::MachineScope scope(m);
    m.bind(MakeFar(0x3000, 0x100), [](Regs& r) { r.ax = uint16_t(r.ax + 1); }, 0x3000);
    m.setVector(0x33, MakeFar(0x3000, 0x100));
    Regs r;
    for (auto _ : state) {
        sys::intr(0x33, r);
        benchmark::DoNotOptimize(r.ax);
    }
}
BENCHMARK(BM_SoftwareInterrupt);

// arg 0: ordinary memory; 1: a plane with the charger on (read-modify-write).
void BM_FarAccess(benchmark::State& state) {
    Machine m;
    pc98::MachineScope scope(m);
    bool plane = state.range(0) != 0;
    if (plane) {
        m.out(0x6A, 0x01);  // a 16-colour screen, where the driver draws four planes
        m.out(0x7C, 0xC0);
        for (int i = 0; i < 4; ++i) m.out(0x7E, 0xFF);
    }
    FarPtr p = plane ? MakeFar(0xA800, 0) : MakeFar(0x1000, 0);
    uint8_t v = 0;
    for (auto _ : state) {
        p.off = uint16_t((p.off + 1) & 0x7FFF);
        sys::poke8(p, v);
        v = uint8_t(v + sys::peek8(p));
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(BM_FarAccess)->Arg(0)->Arg(1);

// A cursor's save and restore as a driver does them: 16 rows of 3 bytes in
// each of the four planes, charger off.  arg 0: save (reads); 1: restore.
void BM_PlaneRows(benchmark::State& state) {
    Machine m;
    pc98::MachineScope scope(m);
    constexpr uint16_t kPlaneSeg[4] = {0xA800, 0xB000, 0xB800, 0xE000};
    m.out(0x6A, 0x01);  // a 16-colour screen, where E000h is there
    bool restore = state.range(0) != 0;
    uint8_t saved[4][48] = {};
    for (auto _ : state) {
        for (int row = 0; row < 16; ++row) {
            uint16_t offset = uint16_t(12 + 80 * (100 + row));
            for (int p = 0; p < 4; ++p) {
                if (restore) sys::copyToFar(MakeFar(kPlaneSeg[p], offset), saved[p] + 3 * row, 3);
                else sys::copyFromFar(saved[p] + 3 * row, MakeFar(kPlaneSeg[p], offset), 3);
            }
        }
        benchmark::DoNotOptimize(saved);
    }
    state.counters["rows"] = benchmark::Counter(double(state.iterations()) * 16, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlaneRows)->Arg(0)->Arg(1);

// A picture row as a driver draws it: four tiles, a byte through the
// charger, four tiles, two bytes (read-modify-write on every plane).
void BM_ChargedRow(benchmark::State& state) {
    Machine m;
    pc98::MachineScope scope(m);
    m.out(0x6A, 0x01);  // a 16-colour screen: the charger reaches all four planes
    m.out(0x7C, 0xC0);
    uint16_t offset = 0;
    for (auto _ : state) {
        offset = uint16_t((offset + 80) % 32000);
        for (int p = 0; p < 4; ++p) sys::outp(0x7E, uint8_t(0x11 * p));
        sys::poke8(MakeFar(0xA800, offset), 0x3C);
        sys::poke8(MakeFar(0xA800, uint16_t(offset + 2)), 0xC0);
        for (int p = 0; p < 4; ++p) sys::outp(0x7E, uint8_t(0x22 * p));
        sys::poke8(MakeFar(0xA800, uint16_t(offset + 1)), 0xFF);
    }
}
BENCHMARK(BM_ChargedRow);

}  // namespace
