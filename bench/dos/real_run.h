// What the real programs (build/dos) cost the machine's processor: a drive
// of their own with the files a run needs, the instructions one command
// line runs, and the counters every real-program benchmark reports.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/dos/system.h"

namespace realrun {

namespace fs = std::filesystem;

// What a run took: the instructions the processor ran (a string instruction
// once, whatever its count) and the virtual time that passed, in which each
// repetition of a string instruction and every port, BIOS and DOS call is
// charged as the machine models them.
struct Cost {
    uint64_t instructions = 0;
    pc98::Nanos time = 0;
};

// A temporary folder as drive A: with a booted machine on it.
class Drive {
public:
    Drive();
    ~Drive();
    Drive(const Drive&) = delete;
    Drive& operator=(const Drive&) = delete;

    const fs::path& dir() const { return dir_; }
    // Copies NAME.COM from the real build onto the drive.
    void addCom(const std::string& name);
    void write(const std::string& name, const std::string& bytes);
    void copyFrom(const fs::path& file);

    // Boots a fresh machine on the drive (the first call to system() does too).
    void boot();
    pc98::System& system();

    // Runs one command line and returns what it cost, resident handlers
    // included (as a user's machine runs them); a run that does not end with
    // `status` is a broken benchmark.
    Cost count(const std::string& commandLine, int status = 0);

private:
    fs::path dir_;
    std::unique_ptr<pc98::System> system_;
};

// Watches a software interrupt as a resident program on the vector would:
// the instructions run and the time when the first call that `match`
// accepts arrives,
// then the call goes on to the handler that was there.  `first` is called
// once at that call (to queue the input that lets the program end).
class FirstCall {
public:
    using Match = std::function<bool(const Regs&)>;
    FirstCall(pc98::Machine& m, uint8_t vector, Match match, std::function<void()> first = {});
    ~FirstCall();
    bool seen() const { return seen_; }
    // The cost from `start` on to that call.
    Cost since(const Cost& start) const { return Cost{at_.instructions - start.instructions, at_.time - start.time}; }

private:
    pc98::Machine& m_;
    uint8_t vector_;
    FarPtr saved_;
    bool seen_ = false;
    Cost at_;
};

// Where a machine stands now, as a Cost from its start.
Cost Now(const pc98::Machine& m);

// Counters `instructions`, `ms_386_16` (the milliseconds of a 16 MHz 386 at
// the processor model's cycles per instruction: the machine's default
// processor, on which every run here is counted) and `virtual_ms`.  A
// prefix names a second figure of the same run.
void Report(benchmark::State& state, const Cost& cost, const std::string& prefix = "");

// Figures by size, each measured once (a figure is deterministic): the
// growth per doubling needs the figure of half the size beside it.
class BySize {
public:
    explicit BySize(std::function<Cost(int)> measure) : measure_(std::move(measure)) {}
    Cost at(int n);
    // Reports size n, with x_per_doubling (its instructions over those of
    // n / 2) where n / 2 is one of the sizes run too.
    void report(benchmark::State& state, int n, int smallest);

private:
    std::function<Cost(int)> measure_;
    std::map<int, Cost> figures_;
};

}  // namespace realrun
