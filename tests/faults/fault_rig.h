// Runs one DOS command line again and again on freshly booted machines,
// with the nth DOS call of each kind made to fail (allocation, create, open,
// read, write, short read, short write), n = 1, 2, ... up to the number of
// such calls a clean run makes, and judges every run against the clean one.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/dos/system.h"
#include "tests/support/suite_system.h"

namespace faults {

constexpr int kFaultKinds = 7;

struct Block {
    std::string name;
    uint16_t owner;
    uint16_t size;
    friend bool operator<(const Block& a, const Block& b) {
        return std::tie(a.name, a.owner, a.size) < std::tie(b.name, b.owner, b.size);
    }
    friend bool operator==(const Block& a, const Block& b) {
        return a.name == b.name && a.owner == b.owner && a.size == b.size;
    }
};

// What one run left behind.
struct Outcome {
    int exit = 0;
    std::string output;                         // standard output and error, in order
    std::map<std::string, std::string> files;   // drive A: by upper-case name
    std::vector<Block> blocks;                  // allocated blocks, sorted
    std::string work;                           // the driver's WorkArea, when resident
};

struct FaultCase {
    std::string name;
    std::vector<std::pair<std::string, std::string>> files;  // on drive A: at the start
    std::vector<std::string> before;           // earlier command lines ("NEZMO"), each ending with 0
    std::string command;
    std::vector<std::string> failures;         // one of them shows on a failed run
    std::string success;                       // shown by a run that worked, and only then
    bool keepsWork = false;                    // a failed run leaves the WorkArea as it was
    std::vector<std::string> mayRemain;        // block names a failed run may leave to the driver
    std::vector<int> exits = {0, 1};
    std::vector<std::string> goesOn;           // failures after which the run goes on to exit 0
};

struct Tally {
    int points = 0;   // faulted runs judged
    int failed = 0;   // of them, runs the program reported as failed
};

class FaultRig {
public:
    FaultRig();
    ~FaultRig();

    // Runs the clean run and every fault point of the case, adding test
    // failures for each run that breaks a rule.
    Tally Check(const FaultCase& c);
    // Checks every case, records the fault points as a test property and
    // prints "<what>: N fault points, M reported as failures".
    void CheckAll(const std::vector<FaultCase>& cases, const char* what);

private:
    // A fresh machine with the case's files and earlier commands done.
    pc98::System& Boot(const FaultCase& c);
    Outcome Snapshot(pc98::System& s, int exit, const std::string& output);
    std::array<int, kFaultKinds> CountCalls(const FaultCase& c, Outcome* clean);
    void Judge(const FaultCase& c, const Outcome& clean, const Outcome& before,
               const Outcome& run, pc98::DosFault kind);

    nz_test::ScratchFolder dir_;  // drive A:, outliving the system
    std::unique_ptr<pc98::System> system_;
    std::string output_;
};

// A cursor-set file of `frames` frames; `seed` varies the pictures.
std::string SetFile(int frames, int seed = 0);
// A picture file.
std::string PictureFile(int seed = 0);
// A sync parameter file that is accepted for both tables.
std::string SyncFile();

}  // namespace faults
