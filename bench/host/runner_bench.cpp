// The runner's speed against real time: a second of virtual time with the
// driver resident, its cursor shown and the mouse moving, carried out by
// script lines.  The "virtual_per_real" counter above 1 means faster than
// the real machine.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "host/runner/runner.h"
#include "host/image/screen.h"
#include "host/runner/script_run.h"
#include "host/runner/suite.h"

namespace {

void BM_ScriptSecondWithMovingCursor(benchmark::State& state) {
    const auto drive = std::filesystem::temp_directory_path() /
                       ("nz_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(drive);
    std::ostringstream out, err;
    host::RunnerOptions o;
    o.settings.driveDir = drive.string();
    o.registerPrograms = RegisterSuite;
    host::Runner runner(o, out, err);
    std::istringstream setup("nezmo\n.int 18 AX=4000\n.int 33 AX=0001\n");
    host::RunScript(runner, setup, err);
    std::string second;
    for (int i = 0; i < 100; ++i) second += i % 2 ? ".mouse -9 2\n" : ".mouse 9 -2\n";
    second += ".wait 1000ms\n";
    for (auto _ : state) {
        std::istringstream in(second);
        host::RunScript(runner, in, err);
    }
    state.counters["virtual_per_real"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    std::filesystem::remove_all(drive);
}
BENCHMARK(BM_ScriptSecondWithMovingCursor)->Unit(benchmark::kMillisecond);

// One screenshot's worth of picture: the planes through the palette.
void BM_CaptureGraphicScreen(benchmark::State& state) {
    pc98::Machine machine;
    for (auto _ : state) benchmark::DoNotOptimize(host::CaptureGraphicScreen(machine));
}
BENCHMARK(BM_CaptureGraphicScreen)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
