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

    // Runs one command line and returns the instructions the processor ran
    // meanwhile (resident handlers included, as a user's machine runs them);
    // a run that does not end with status 0 is a broken benchmark.
    uint64_t count(const std::string& commandLine);

private:
    fs::path dir_;
    std::unique_ptr<pc98::System> system_;
};

// Watches a software interrupt as a resident program on the vector would:
// the instructions run when the first call that `match` accepts arrives,
// then the call goes on to the handler that was there.  `first` is called
// once at that call (to queue the input that lets the program end).
class FirstCall {
public:
    using Match = std::function<bool(const Regs&)>;
    FirstCall(pc98::Machine& m, uint8_t vector, Match match, std::function<void()> first = {});
    ~FirstCall();
    bool seen() const { return seen_; }
    uint64_t instructions() const { return at_; }

private:
    pc98::Machine& m_;
    uint8_t vector_;
    FarPtr saved_;
    bool seen_ = false;
    uint64_t at_ = 0;
};

// Counters `instructions` and `ms_386_16`: the milliseconds of a 16 MHz 386
// at the processor model's cycles per instruction (the machine's default
// processor, on which every run here is counted).  A prefix names a
// second figure of the same run.
void Report(benchmark::State& state, uint64_t instructions, const std::string& prefix = "");

// Figures by size, each measured once (a figure is deterministic): the
// growth per doubling needs the figure of half the size beside it.
class BySize {
public:
    explicit BySize(std::function<uint64_t(int)> measure) : measure_(std::move(measure)) {}
    uint64_t at(int n);
    // Reports size n, with x_per_doubling (the figure over that of n / 2)
    // where n / 2 is one of the sizes run too.
    void report(benchmark::State& state, int n, int smallest);

private:
    std::function<uint64_t(int)> measure_;
    std::map<int, uint64_t> figures_;
};

}  // namespace realrun
