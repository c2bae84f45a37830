// The real NEZMO.COM (build/dos) on the machine's processor: what it keeps
// resident, and what one mouse interrupt costs a 386 (instructions counted
// by the processor, cycles estimated with the processor model's average per
// instruction) when the pointer stays, with a redraw, and with a redraw plus
// loupe and status line, next to the bus operations of the same redraw.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>

#include "bench/dos/real_run.h"
#include "common/line409_start.h"
#include "common/private_function.h"
#include "common/workarea.h"
#include "platform/dos/system.h"

namespace {

namespace fs = std::filesystem;

constexpr uint16_t kFontSegment = 0x4000;
constexpr uint16_t kLineSegment = 0x4100;
constexpr uint16_t kPlaneSegment[4] = {0xA800, 0xB000, 0xB800, 0xE000};

enum Extras { kStill = 0, kRedraw = 1, kLoupe = 2, kStatus = 4 };

// A booted machine with NEZMO.COM installed from a drive of its own.
struct RealDriver {
    realrun::Drive drive;
    uint16_t segment = 0;      // the driver's PSP
    uint16_t paragraphs = 0;   // its block

    RealDriver() {
        drive.addCom("NEZMO");
        drive.count("nezmo");
        for (const pc98::McbInfo& b : drive.system().memoryChain())
            if (b.name == "NEZMO04G") segment = b.owner, paragraphs = b.size;
        if (!segment) throw std::runtime_error("no NEZMO04G block");
    }

    pc98::Machine& m() { return drive.system().machine(); }
    WorkArea& work() { return *reinterpret_cast<WorkArea*>(m().memory() + segment * 16u + 0x1200); }

    Regs call(Regs r) {
        pc98::MachineScope scope(m());
        m().softInterrupt(0x33, r);
        return r;
    }
    void callPrivate(uint16_t sub, uint16_t cx, uint16_t dx) {
        call(Regs{.ax = kPrivateFunctionCode, .bx = sub, .cx = cx, .dx = dx});
    }
    void interrupt() {
        pc98::MachineScope scope(m());
        Regs r;
        m().softInterrupt(0x15, r);
    }
};

void Prepare(RealDriver& d, int extras) {
    uint8_t* mem = d.m().memory();
    for (int p = 0; p < 4; ++p)
        for (int i = 0; i < 0x8000; ++i) mem[kPlaneSegment[p] * 16u + i] = uint8_t(i * 7 + p * 61 + (i / 80) * 3);
    if (extras & kStatus) {
        std::memcpy(mem + kFontSegment * 16u, kDigitFontStart, sizeof kDigitFontStart);
        std::memcpy(mem + kLineSegment * 16u, kStatusLineStart, sizeof kStatusLineStart);
        d.work().fontBuffer = MakeFar(kFontSegment, 0);
        d.work().lineBuffer = MakeFar(kLineSegment, 0);
        d.work().line409Blocks = 1;
        d.callPrivate(6, 5, 2);
    }
    d.call(Regs{.ax = 1});
    if (extras & kLoupe) d.callPrivate(6, 6, 1);
}

// One interrupt per iteration; with a redraw the pointer differs from where
// the cursor was drawn each time.
void Interrupt(benchmark::State& state, int extras) {
    RealDriver d;
    Prepare(d, extras);
    int16_t x = 100;
    pc98::Machine& m = d.m();
    uint64_t i0 = m.guestInstructions(), planes0 = m.planeWriteCount(), tiles0 = m.tileWriteCount();
    for (auto _ : state) {
        if (extras & kRedraw) d.work().pointerX = x = int16_t(x == 100 ? 101 : 100);
        d.interrupt();
    }
    double n = double(state.iterations());
    double instructions = double(m.guestInstructions() - i0) / n;
    state.counters["instructions"] = instructions;
    state.counters["est_386_cycles"] = instructions * m.cpuModel().cyclesPerInstructionTenths() / 10.0;
    state.counters["plane_writes"] = double(m.planeWriteCount() - planes0) / n;
    state.counters["tile_writes"] = double(m.tileWriteCount() - tiles0) / n;
}

void BM_ComInterruptStill(benchmark::State& s) { Interrupt(s, kStill); }
void BM_ComInterruptRedraw(benchmark::State& s) { Interrupt(s, kRedraw); }
void BM_ComInterruptRedrawLoupeStatus(benchmark::State& s) { Interrupt(s, kRedraw | kLoupe | kStatus); }
BENCHMARK(BM_ComInterruptStill);
BENCHMARK(BM_ComInterruptRedraw);
BENCHMARK(BM_ComInterruptRedrawLoupeStatus);

// The driver's block once resident: PSP, image, near data and its stack.
void BM_ComResidentSize(benchmark::State& state) {
    RealDriver d;
    for (auto _ : state) benchmark::DoNotOptimize(d.paragraphs);
    state.counters["resident_bytes"] = double(d.paragraphs) * 16.0;
    state.counters["file_bytes"] = double(fs::file_size(d.drive.dir() / "NEZMO.COM"));
}
BENCHMARK(BM_ComResidentSize)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
