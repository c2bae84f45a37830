// Speed of the processor: guest instructions per host second on g++ -m16
// code with the machine's callbacks on, the mouse interrupt with a handler
// of real code against one of host code, a busy loop, and the cost of an
// INT into a host service and of taking a hardware interrupt.
#include <benchmark/benchmark.h>

#include <ctime>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/api.h"
#include "platform/dos/system.h"
#include "platform/machine/machine.h"

namespace {

using pc98::Machine;
using pc98::Nanos;
constexpr uint16_t kGuest = 0x2000;

std::vector<uint8_t> File(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// A bare machine with the routines at 2000:0100 and the mouse timer's line
// open; `guestMouse` puts the handler of real code on its vector, else one
// of host code that makes the same port accesses.
struct Rig {
    Machine m;
    pc98::MachineScope scope{m};
    explicit Rig(bool guestMouse) {
        m.setNoteSink({});
        m.pushContext({kGuest});
        std::vector<uint8_t> code = File(NZ_BENCH_ROUTINES);
        std::memcpy(m.memory() + kGuest * 16u + 0x100, code.data(), code.size());
        if (guestMouse) {
            m.setVector(0x15, MakeFar(kGuest, entry(0)));
        } else {
            m.bind(MakeFar(0x3000, 0), [this](Regs&) {
                for (uint8_t sel : {0x70, 0x50, 0x30, 0x10}) {
                    sys::outp(0x7FDD, sel);
                    sys::inp(0x7FD9);
                }
                sys::outp(0x7FDD, 0x80);
                sys::outp(0x08, 0x20);
                sys::outp(0x00, 0x20);
            }, 0x3000);
            m.setVector(0x15, MakeFar(0x3000, 0));
        }
        m.out(0x0A, 0x51);
        m.out(0xBFDB, 0);
        m.out(0x7FDF, 0x08);
    }
    uint16_t entry(int i) { return sys::peek16(MakeFar(kGuest, uint16_t(0x100 + 2 * i))); }
    void call(int i) {
        Regs r;
        r.ds = r.es = kGuest;
        sys::callFar(MakeFar(kGuest, entry(i)), r);
    }
};

// Processor time of this thread: the figures stay put on a busy host.
double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// CLIENT.COM (built with g++ -m16) run by DOS from a drive folder:
// "MIPS" million guest instructions per second of host processor time.
void BM_GppClientMips(benchmark::State& state) {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("nz_cpu_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::copy_file(NZ_BENCH_CLIENT, dir / "CLIENT.COM", std::filesystem::copy_options::overwrite_existing);
    pc98::SystemSettings settings;
    settings.driveDir = dir.string();
    pc98::System system(settings);
    uint64_t instructions = 0;
    const double start = CpuSeconds();
    for (auto _ : state) {
        uint64_t before = system.machine().guestInstructions();
        if (system.run("CLIENT") != 0) state.SkipWithError("CLIENT did not end with 0");
        instructions += system.machine().guestInstructions() - before;
    }
    state.counters["MIPS"] = double(instructions) / 1e6 / (CpuSeconds() - start);
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_GppClientMips)->Unit(benchmark::kMillisecond);

// Ten virtual seconds of the 120 Hz mouse interrupt, the handler real code
// (arg 1) or host code (arg 0): "ratio" virtual seconds per second of host
// processor time.
void BM_MouseHandlerRealTimeRatio(benchmark::State& state) {
    Rig rig(state.range(0) == 1);
    constexpr Nanos kSlice = 10'000'000'000;
    Nanos run = 0;
    const double start = CpuSeconds();
    for (auto _ : state) {
        rig.m.runFor(kSlice);
        run += kSlice;
    }
    state.counters["ratio"] = double(run) / 1e9 / (CpuSeconds() - start);
}
BENCHMARK(BM_MouseHandlerRealTimeRatio)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A busy loop of real code (a million turns, 0.5 virtual seconds at
// 386:16) while the mouse interrupt of real code runs: "ratio" as above.
void BM_BusyLoopRealTimeRatio(benchmark::State& state) {
    Rig rig(true);
    const double start = CpuSeconds();
    Nanos begin = rig.m.now();
    for (auto _ : state) rig.call(1);
    state.counters["ratio"] = double(rig.m.now() - begin) / 1e9 / (CpuSeconds() - start);
}
BENCHMARK(BM_BusyLoopRealTimeRatio)->Unit(benchmark::kMillisecond);

// INT 60h from real code into a host handler that does nothing: per INT.
void BM_GuestIntIntoHostService(benchmark::State& state) {
    Rig rig(true);
    rig.m.bind(MakeFar(0x3000, 0x10), [](Regs& r) { benchmark::DoNotOptimize(r.ax); }, 0x3000);
    rig.m.setVector(0x60, MakeFar(0x3000, 0x10));
    for (auto _ : state) rig.call(2);
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_GuestIntIntoHostService)->Unit(benchmark::kMicrosecond);

// Real code halted between mouse interrupts taken by a handler of real
// code: per interrupt (delivery, the handler's 30 instructions, the wake).
void BM_HardwareInterruptIntoGuest(benchmark::State& state) {
    Rig rig(true);
    for (auto _ : state) rig.call(3);
    state.SetItemsProcessed(state.iterations() * 120);
}
BENCHMARK(BM_HardwareInterruptIntoGuest)->Unit(benchmark::kMicrosecond);

}  // namespace
