// The set tools from a host shell on the largest set (360 frames), whole
// process, against cp: of the one set file, and of the 362 pieces (script,
// comment, pictures), which are the files and bytes the tool reads or
// writes.  Counter x_cp: the tool's time over cp's.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr int kFrames = 360;

fs::path Folder() {
    static fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("nz_tools_bench_" + std::to_string(getpid()));
        fs::remove_all(d);
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

// A 360-frame set whose records are valid pictures, written by hand.
void WriteSet(const fs::path& file) {
    std::string bytes = "NZMC01  PC98 bench              ";
    bytes += "a set for timing\r\n\x1A";
    const char table[8] = {0, 0, 0, char(kFrames & 0xFF), char(0xB0), 0, 0, 0};
    bytes.append(table, 8);
    for (int i = 0; i < kFrames; ++i) {
        std::string record(176, '\0');
        for (int k = 0; k < 32; ++k) record[k] = char((i + k) % 3 == 0 ? 0xF0 : 0x00);
        for (int k = 32; k < 160; ++k) record[k] = char((i * 7 + k) & ~record[k % 32]);
        record[162] = 1;
        int next = i + 1 < kFrames ? 1 : -(kFrames - 1);
        record[168] = char(next & 0xFF);
        record[169] = char((next >> 8) & 0xFF);
        bytes += record;
    }
    std::ofstream(file, std::ios::binary) << bytes;
}

void Shell(const std::string& command) {
    std::string line = "cd '" + Folder().string() + "' && " + command + " > /dev/null";
    if (std::system(line.c_str()) != 0) std::abort();
}

double Seconds(const std::string& command, int runs) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; ++i) Shell(command);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / runs;
}

void Prepare() {
    static bool done = false;
    if (done) return;
    WriteSet(Folder() / "BIG.NZM");
    Shell(NZMDEC_COMMAND " BIG.NZM");  // the pieces the compiler reads
    fs::create_directories(Folder() / "copy");
    done = true;
}

void Run(benchmark::State& state, const std::string& tool, const std::string& cp) {
    Prepare();
    double cpTime = Seconds(cp, 10);
    for (auto _ : state) Shell(tool);
    double toolTime = Seconds(tool, 3);
    state.counters["x_cp"] = toolTime / cpTime;
}

// The 362 pieces of the set: script, comment and the 360 pictures.
const char kCopyPieces[] = "cp BIG.NZS BIG.CMT BIG.[0-9]* copy/";

// cp of the set file against nzmdec, which reads it and writes the pieces.
void BM_Decompile360(benchmark::State& state) {
    Run(state, NZMDEC_COMMAND " BIG.NZM", "cp BIG.NZM copy/BIG.NZM");
}

// nzmdec against cp of the pieces it writes: the same files, the same bytes.
void BM_Decompile360AgainstPieces(benchmark::State& state) {
    Run(state, NZMDEC_COMMAND " BIG.NZM", kCopyPieces);
}

// cp of the set file against nzmmk, which reads the pieces and writes it.
void BM_Compile360(benchmark::State& state) {
    Run(state, NZMMK_COMMAND " BIG.NZS", "cp BIG.NZM copy/BIG.NZM");
}

// nzmmk against cp of the pieces it reads.
void BM_Compile360AgainstPieces(benchmark::State& state) {
    Run(state, NZMMK_COMMAND " BIG.NZS", kCopyPieces);
}

BENCHMARK(BM_Decompile360)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_Decompile360AgainstPieces)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_Compile360)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_Compile360AgainstPieces)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fs::remove_all(Folder());
    return 0;
}
