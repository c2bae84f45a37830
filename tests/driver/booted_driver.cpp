/*
 * Boots a system on a scratch folder, runs NEZMO there, then asks the driver over interrupt 33h
 * for its work area. Later reads go straight to machine memory at that address. run() drops the
 * machine scope before each program and takes a new one after it.
 */
#include "tests/driver/booted_driver.h"

#include "common/private_function.h"

namespace nezmo::test {

namespace fs = std::filesystem;

bool BootedDriver::Available(bool realCode) {
#ifdef NZ_DOS_DIR
    (void)realCode;
    return true;
#else
    return !realCode;
#endif
}

BootedDriver::BootedDriver(bool realCode, pc98::ShiftByteForm form) : dir_("nezmo_booted") {
#ifdef NZ_DOS_DIR
    if (realCode) fs::copy_file(fs::path(NZ_DOS_DIR) / "NEZMO.COM", dir_.path() / "NEZMO.COM");
#endif
    pc98::SystemSettings settings;
    settings.driveDir = dir_.path().string();
    settings.biosShift = form;
    system_ = nz_test::BootSuite(settings);
    installed_ = run("NEZMO") == 0;
    Regs r{.ax = kPrivateFunctionCode, .bx = kPrivWorkArea};
    m().softInterrupt(0x33, r);
    // BX returns the segment and DX the offset; FarPtr takes the offset first.
    work_ = FarPtr{r.dx, r.bx};
}

BootedDriver::~BootedDriver() {
    m().setInterruptObserver({});
    scope_.reset();
}

int BootedDriver::run(const std::string& line) {
    scope_.reset();
    int code = system_->run(line);
    scope_ = std::make_unique<pc98::MachineScope>(m());
    return code;
}

int16_t BootedDriver::workWord(size_t offset) {
    const uint8_t* p = m().memory() + work_.linear() + offset;
    // Low byte first; the cast turns FFFFh into -1.
    return int16_t(p[0] | p[1] << 8);
}

}  // namespace nezmo::test
