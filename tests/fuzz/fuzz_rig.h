// What the program harnesses share: one temporary folder per process as
// drive A:, a freshly booted machine with the whole suite for every input,
// and the invariants every run must keep (an exit code the program may
// give, a sound memory control-block chain).  A broken invariant aborts, so
// that libFuzzer records the input.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/dos/system.h"
#include "tests/fuzz/fuzz_fail.h"

namespace fuzz {

// A fuzz input cut into parts at each occurrence of kSeparator, so that one
// input can carry a script and the files it names.
inline const std::string kSeparator = "\n--8<--\n";
std::vector<std::string> SplitParts(const uint8_t* data, size_t size);

// The built-in driver's removal: a program the input wrote onto drive A:
// under the driver's name (a picture saved as NEZMO.EXE) must not stand in.
inline const std::string kRemoveBuiltinDriver = "Z:NEZMO R";

// Clicks the left button every 100 ms of virtual time, `count` times: a
// program that waits for a mouse choice (the grabber) polls for ever when
// no input comes.
void ClickLater(pc98::Machine& m, int count);

class Rig {
public:
    static Rig& Instance();
    const std::string& Drive() const { return drive_; }

    // Empties drive A: and boots a fresh machine on it.
    pc98::System& Boot();
    pc98::System& system() { return *system_; }
    void ClearDrive();
    void WriteFile(const std::string& name, const std::string& bytes);

    // Runs a command line and checks the exit code is one of `allowed`.
    int Run(const std::string& commandLine, std::initializer_list<int> allowed = {0, 1});
    void ExpectChainSound(pc98::System& s);
    void ExpectChainSound() { ExpectChainSound(*system_); }
    // Nothing but drive A: may appear in the rig's folder.
    void ExpectConfined();
    // The driver's WorkArea (the driver must be resident), and guest bytes.
    FarPtr WorkArea();
    std::string ReadFar(FarPtr p, size_t n);
    // ClickLater on this machine, 20 clicks.
    void QueueClicks();
    // Installs the driver; aborts when it does not stay.
    void InstallDriver();
    // Removes the driver and checks every vector it took is given back and the
    // chain then holds no block of its own.
    void RemoveDriver();

    const std::string& output() const { return output_; }

private:
    Rig();
    ~Rig();
    std::string root_;
    std::string drive_;
    std::unique_ptr<pc98::System> system_;
    std::string output_;
};

}  // namespace fuzz
