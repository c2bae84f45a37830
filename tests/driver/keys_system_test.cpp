// Keyboard control end to end: key events through the machine's keyboard,
// the interrupt controller, the driver's hook and the BIOS behind it.
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "driver/driver.h"
#include "platform/dos/system.h"

namespace nezmo::test {
namespace {

TEST(KeyboardControl, ShiftKeysThenArrowsDriveThePointer) {
    auto dir = std::filesystem::temp_directory_path() / ("nezmo_keys_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    pc98::SystemSettings settings;
    settings.driveDir = dir.string();
    pc98::System system(settings);
    pc98::Machine& m = system.machine();
    m.setNoteSink({});
    system.registerProgram(kNezmoProgram);
    system.setConsoleSink([](int, const char*, size_t) {});
    ASSERT_EQ(system.run("NEZMO"), 0);

    pc98::MachineScope scope(m);
    Regs wa{.ax = kPrivateFunctionCode, .bx = 4};
    sys::intr(0x33, wa);
    const uint8_t* work = m.memory() + MakeFar(wa.bx, wa.dx).linear();
    auto pointerY = [&] { return int16_t(work[0x21] | work[0x22] << 8); };
    auto keysBuffered = [&] { return m.memory()[0x0528]; };
    auto step = [&](uint8_t make, bool down) {
        m.queueKey(make, down);
        m.runFor(pc98::Machine::kEventSpacing);
    };

    step(0x70, true);   // SHIFT: the BIOS sees it
    step(0x73, true);   // GRPH: still the BIOS's, the mask was not yet held
    EXPECT_EQ(m.memory()[0x053A] & 0x09, 0x09);
    uint8_t buffered = keysBuffered();
    int16_t y0 = pointerY();
    step(0x3A, true);   // up, consumed
    m.runFor(m.mouseInterruptPeriod() * 6);
    EXPECT_LT(pointerY(), y0);
    EXPECT_EQ(keysBuffered(), buffered);
    step(0x3A, false);
    step(0x70, false);  // SHIFT released: consumed, the hook clears its bit
    EXPECT_EQ(m.memory()[0x053A] & 0x09, 0x08);
    int16_t y1 = pointerY();
    step(0x1D, true);   // with GRPH alone the key goes to the BIOS again
    m.runFor(m.mouseInterruptPeriod() * 4);
    EXPECT_EQ(pointerY(), y1);
    EXPECT_EQ(keysBuffered(), buffered + 1);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace nezmo::test
