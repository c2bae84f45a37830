// A booted PC-9801 with the driver and the utility on drive A:, the console
// captured per command, and the driver's WorkArea and the DOS memory chain
// read back from machine memory.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/workarea.h"
#include "platform/dos/system.h"

namespace nzmut_test {

const std::string kBanner = "NZMUT version 0.04G by T,K with Kobaru\n";
const std::string kHead = kBanner + "NZM is >NEZMO version 0.04G       by T,K with Kobaru\n";

// A table row for one nzmut command line on a freshly installed driver: the
// exit code, the whole output after the banner and version line, and a check
// of the WorkArea before and after.
struct OptionCase {
    std::string args;
    int exit;
    std::string output;
    std::function<void(const WorkArea& before, const WorkArea& after)> check;
};

class NzmutTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Boots a fresh machine with `settings` (drive A: is the test's folder).
    void Boot(pc98::SystemSettings settings = {});
    // Boots if needed and installs the driver.
    void Install(pc98::SystemSettings settings = {});

    // Runs a command line with the console captured in out_ / err_ / all_; a key is
    // queued for any pause.
    int Run(const std::string& commandLine);

    // Lets virtual time pass (mouse interrupts, queued input).
    void Wait(int ms);
    Regs Int33(Regs r);
    Regs Int21(Regs r);
    FarPtr WorkAddress();
    WorkArea Work();
    void PokeWork(size_t offset, const void* bytes, size_t n);
    uint8_t* Memory(FarPtr p);
    uint16_t DriverPsp();

    // Blocks of the chain (upper memory too when linked) with that name.
    std::vector<pc98::McbInfo> Blocks(const std::string& name);
    // Number of blocks of the chain that `psp` owns.
    int OwnedBy(uint16_t psp);
    // The owner and name written in the control block in front of `segment`.
    uint16_t McbOwner(uint16_t segment);
    std::string McbName(uint16_t segment);
    void ExpectChainSound();

    void WriteFile(const std::string& name, const std::string& bytes);

    // Runs each case on its own freshly booted machine.
    void RunCases(const std::vector<OptionCase>& cases);

    std::filesystem::path dir_;
    std::unique_ptr<pc98::System> system_;
    std::string out_, err_, all_;   // standard output, standard error, both in order
};

// CP932 bytes of the texts the programs print; test sources are compiled
// with the same charset as the programs, so literals already are.
inline bool Contains(const std::string& haystack, const std::string& needle) {
    return haystack.find(needle) != std::string::npos;
}

// A cursor-set file: header, comment (with its 1Ah), table header, frames.
// Frame i has its picture bytes set to i + 1, delay 1 and steps 1, the last
// one back to frame 0.
struct SetFile {
    std::string bytes;
    size_t tableAt;    // offset of the frame table header
    size_t framesAt;   // offset of frame 0
};
SetFile MakeSet(int frames, const std::string& comment = "test set\x1A");

}  // namespace nzmut_test
