/*
 * Runs real DOS programs on a machine whose drive is a temporary folder, and takes a cost as the
 * difference between two readings of the machine's instruction counter and virtual clock. Files
 * are put in the folder, a command line is run, and the cost goes to benchmark counters directly
 * or through a cache by size.
 */
#include "bench/dos/real_run.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace realrun {

namespace {

// The BIOS's segment holds its handlers' entries at its first offsets; the
// watcher's entry lies well past them.
constexpr FarPtr kWatchEntry{0x0400, 0xFD80};

}  // namespace

Drive::Drive() {
    // mkdtemp replaces the X's in place, so pattern holds the real folder name afterwards.
    std::string pattern = (fs::temp_directory_path() / "nz_real_run_XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
    dir_ = pattern;
}

Drive::~Drive() {
    // The system goes before the folder that serves as its drive; the error code keeps a failed
    // removal from throwing here.
    system_.reset();
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
}

void Drive::addCom(const std::string& name) { copyFrom(fs::path(NZ_DOS_DIR) / (name + ".COM")); }

void Drive::write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
}

void Drive::copyFrom(const fs::path& file) {
    fs::copy_file(file, dir_ / file.filename(), fs::copy_options::overwrite_existing);
}

void Drive::boot() {
    system_.reset();
    pc98::SystemSettings settings;
    settings.driveDir = dir_.string();
    system_ = std::make_unique<pc98::System>(settings);
    system_->setConsoleSink([](int, const char*, size_t) {});
}

pc98::System& Drive::system() {
    if (!system_) boot();
    return *system_;
}

Cost Drive::count(const std::string& commandLine, int status) {
    // system() may boot the machine, so it comes before the first reading and the boot stays
    // uncounted.
    pc98::Machine& m = system().machine();
    Cost before = Now(m);
    int got = system().run(commandLine);
    if (got != status) throw std::runtime_error(commandLine + ": status " + std::to_string(got) + " " + system().lastFault());
    Cost after = Now(m);
    return Cost{after.instructions - before.instructions, after.time - before.time};
}

Cost Now(const pc98::Machine& m) { return Cost{m.guestInstructions(), m.now()}; }

// The handler captures this and sits at one fixed entry, so a machine takes one watcher at a time.
FirstCall::FirstCall(pc98::Machine& m, uint8_t vector, Match match, std::function<void()> first)
    : m_(m), vector_(vector), saved_(m.vector(vector)) {
    m_.bind(
        kWatchEntry,
        [this, match = std::move(match), first = std::move(first)](Regs& r) {
            if (!seen_ && match(r)) {
                seen_ = true;
                at_ = Now(m_);
                if (first) first();
            }
            m_.callFar(saved_, r);
        },
        kWatchEntry.seg);
    m_.setVector(vector_, kWatchEntry);
}

FirstCall::~FirstCall() {
    // The vector is restored first, so it never points at an unbound entry.
    m_.setVector(vector_, saved_);
    m_.unbindRange(kWatchEntry.linear(), kWatchEntry.linear() + 1);
}

void Report(benchmark::State& state, const Cost& cost, const std::string& prefix) {
    pc98::CpuModel cpu;
    double n = double(cost.instructions);
    state.counters[prefix + "instructions"] = n;
    // At 16 MHz a millisecond has 16000 cycles: 1000000 instructions at 40 tenths make 250 ms.
    state.counters[prefix + "ms_386_16"] = n * cpu.cyclesPerInstructionTenths() / 10.0 / (cpu.mhz * 1000.0);
    state.counters[prefix + "virtual_ms"] = double(cost.time) / 1e6;
}

Cost BySize::at(int n) {
    auto it = figures_.find(n);
    if (it == figures_.end()) it = figures_.emplace(n, measure_(n)).first;
    return it->second;
}

void BySize::report(benchmark::State& state, int n, int smallest) {
    Report(state, at(n));
    // With smallest 45, size 90 is compared with 45, while 45 gets no ratio.
    if (n / 2 >= smallest) state.counters["x_per_doubling"] = double(at(n).instructions) / double(at(n / 2).instructions);
}

}  // namespace realrun
