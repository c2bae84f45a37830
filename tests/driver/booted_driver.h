// The driver installed on a booted system, as the host-built program or as
// the real NEZMO.COM on the drive, for tests that must hold for both builds.
// The machine is made current while the object lives, so that the host-built
// driver's handlers reach it between program runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/dos/system.h"
#include "tests/support/suite_system.h"

namespace nezmo::test {

class BootedDriver {
public:
    // False where this build has no program files to run as real code.
    static bool Available(bool realCode);

    explicit BootedDriver(bool realCode, pc98::ShiftByteForm form = pc98::ShiftByteForm::Bitmap);
    ~BootedDriver();
    BootedDriver(const BootedDriver&) = delete;
    BootedDriver& operator=(const BootedDriver&) = delete;

    bool installed() const { return installed_; }
    pc98::System& system() { return *system_; }
    pc98::Machine& m() { return system_->machine(); }
    // Runs a DOS command line (the suite's programs are on the drive).
    int run(const std::string& line);
    FarPtr work() const { return work_; }
    int16_t workWord(size_t offset);
    uint8_t& bios(uint32_t linear) { return m().memory()[linear]; }

private:
    nz_test::ScratchFolder dir_;  // drive A:, outliving the system
    std::unique_ptr<pc98::System> system_;
    std::unique_ptr<pc98::MachineScope> scope_;
    FarPtr work_;
    bool installed_ = false;
};

}  // namespace nezmo::test
