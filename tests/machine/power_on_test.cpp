// The machine as the BIOS leaves it at power-on: one row per fact, read
// through the ports and memory as a program would find them.
#include <gtest/gtest.h>

#include <functional>

#include "platform/api.h"
#include "platform/bios/bios.h"
#include "platform/machine/machine.h"

namespace pc98::test {
namespace {

// Boots a BIOS on a fresh machine for each test, then compares what ports, memory and machine
// state report with fixed expected values. The constructor finishes the boot before a test body
// runs. The scope held by the fixture makes its machine the one that the sys:: calls act on, so
// far-pointer accesses and direct calls on m see the same state. The facts run in table order on
// that one machine, and some of them write to it.
class PowerOn : public ::testing::Test {
protected:
    PowerOn() : bios(m), scope_(m) {
        m.setNoteSink({});
        bios.boot({2027, 1, 2, 12, 0, 0});
    }
    // Indexes memory by linear address, whereas cpuRead goes through a far pointer and so sees
    // whether a window is mapped.
    uint8_t byte(uint32_t linear) { return m.memory()[linear]; }
    uint8_t cpuRead(uint16_t seg, uint16_t off) { return sys::peek8(MakeFar(seg, off)); }
    // 1 when a request on slave line 3 comes in inside the handler of slave
    // line 6: the master in special fully nested mode (ICW4 1Dh) passes its
    // slave's line on again while it is in service.
    int slaveLineNests() {
        int nested = 0;
        bool inDevice = false;
        auto bindVector = [&](uint8_t v, std::function<void(Regs&)> h) {
            m.bind(MakeFar(0x2000, uint16_t(v * 4)), std::move(h), 0x2000);
            m.setVector(v, MakeFar(0x2000, uint16_t(v * 4)));
        };
        auto endSlave = [&] {
            m.out(0x08, 0x20);
            m.out(0x08, 0x0B);
            if (m.in(0x08) == 0) m.out(0x00, 0x20);
        };
        bindVector(0x13, [&](Regs&) {
            m.setInterruptRequest(11, false);
            nested = inDevice;
            endSlave();
        });
        bindVector(0x16, [&](Regs&) {
            m.setInterruptRequest(14, false);
            inDevice = true;
            m.setInterruptRequest(11, true);
            m.setInterruptFlag(true);
            m.setInterruptFlag(false);
            inDevice = false;
            endSlave();
        });
        const uint8_t mask = m.in(0x0A);
        // Clears mask bits 3 and 6 (08h and 40h), opening both lines; 71h becomes 31h.
        m.out(0x0A, uint8_t(mask & ~0x48));
        m.setInterruptRequest(14, true);
        m.out(0x0A, mask);
        return nested;
    }

    // Declaration order matters: bios is built from m, and the scope, declared last, ends before
    // either is destroyed.
    Machine m;
    Bios bios;

private:
    MachineScope scope_;
};

TEST_F(PowerOn, FactsTable) {
    struct Row {
        const char* what;
        std::function<int()> got;
        int want;
    };
    const Row rows[] = {
        {"6Ah: 8-colour mode", [&] { return int(m.sixteenColourMode()); }, 0},
        {"E000h reads FFh", [&] { return cpuRead(0xE000, 0x0000); }, 0xFF},
        {"E000h write is lost",
         [&] {
             sys::poke8(MakeFar(0xE000, 0x0010), 0x5A);
             // The low byte is the CPU's read, the high byte what plane 3 holds. A write that got
             // through to the plane would give 5Ah in the high byte.
             return cpuRead(0xE000, 0x0010) | m.plane(3)[0x10] << 8;
         },
         0x00FF},
        {"A800h-B800h are there",
         [&] {
             sys::poke8(MakeFar(0xB800, 0x0010), 0x5A);
             return int(cpuRead(0xB800, 0x0010));
         },
         0x5A},
        {"page written (A6h)", [&] { return m.writtenPage(); }, 0},
        {"page shown (A4h)", [&] { return m.shownPage(); }, 0},
        {"8-colour palette A8h", [&] { return int(m.in(0xA8)); }, 0x37},
        {"8-colour palette AAh", [&] { return int(m.in(0xAA)); }, 0x15},
        {"8-colour palette ACh", [&] { return int(m.in(0xAC)); }, 0x26},
        {"8-colour palette AEh", [&] { return int(m.in(0xAE)); }, 0x04},
        {"master mask", [&] { return int(m.in(0x02)); }, 0x7D},
        {"slave mask (mouse masked)", [&] { return int(m.in(0x0A)); }, 0x71},
        {"ICW4 1Dh: a higher slave line nests in a lower one's handler", [&] { return slaveLineNests(); }, 1},
        {"054Ch: graphic display off", [&] { return byte(0x054C); }, 0x00},
        {"graphic display blanked", [&] { return int(m.graphicDisplayOn()); }, 0},
        {"054Dh bit 2: controller at 2.5 MHz", [&] { return byte(0x054D) & 0x04; }, 0},
        {"400 lines", [&] { return m.displayLines(); }, 400},
        {"shift byte", [&] { return byte(0x053A); }, 0},
        {"charger record", [&] { return byte(0x0495) | byte(0x0496) | byte(0x0497) | byte(0x0498) | byte(0x0499); }, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(r.got(), r.want);
    }
}

// 6Ah 01h maps the E000h window and 00h takes it away again; the plane
// keeps its bytes meanwhile.
TEST_F(PowerOn, ModeRegisterMapsAndUnmapsTheFourthPlane) {
    m.out(0x6A, 0x01);
    sys::poke8(MakeFar(0xE000, 0x0020), 0x5A);
    EXPECT_EQ(cpuRead(0xE000, 0x0020), 0x5A);
    m.out(0x6A, 0x00);
    EXPECT_EQ(cpuRead(0xE000, 0x0020), 0xFF);
    uint8_t row[4] = {1, 2, 3, 4};
    sys::copyToFar(MakeFar(0xE000, 0x0020), row, sizeof row);
    // Starts at linear DFFFFh, so one byte falls below the window and the other 63 inside it.
    sys::fillFar(MakeFar(0xDFFF, 0x000F), 0x77, 0x40);
    sys::copyFromFar(row, MakeFar(0xE000, 0x001F), sizeof row);
    // row held 1 to 4 before the copy, so FFh shows that the read did overwrite it.
    EXPECT_EQ(row[0], 0xFF) << "bulk reads of the missing window";
    EXPECT_EQ(row[3], 0xFF);
    EXPECT_EQ(byte(0xDFFFF), 0x77) << "the fill below the window lands";
    m.out(0x6A, 0x01);
    EXPECT_EQ(cpuRead(0xE000, 0x0020), 0x5A) << "bulk writes while unmapped were lost";
    // The fill covered this offset too; 77h here would mean it had reached the hidden plane.
    EXPECT_EQ(cpuRead(0xE000, 0x0000), 0x00);
}

}  // namespace
}  // namespace pc98::test
