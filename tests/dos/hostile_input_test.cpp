// Far pointers and counts that a careless or hostile program may pass: at
// the top of the address space every access wraps inside its segment, as on
// the processor, and stays inside the machine's memory.
#include "tests/dos/dos_fixture.h"

namespace pc98::testing {
namespace {

constexpr uint16_t kTop = 0xFFFF;
constexpr uint32_t kTopLinear = kTop * 16u;

class HostileInputTest : public DosTest {
protected:
    uint8_t& At(uint16_t off) { return mem()[kTopLinear + off]; }
};

TEST_F(HostileInputTest, ReadsAndWritesWrapInsideTheSegment) {
    WriteHostFile("BIG.BIN", std::string(0x10000, 'r'));
    Regs open = Dos(0x3D00, 0, 0, Text("BIG.BIN").off, 0x8000);
    ASSERT_FALSE(open.carry());
    At(0x0000) = 0;
    Regs read = Dos(0x3F00, open.ax, 0xFFFF, 0xFFF0, kTop);
    EXPECT_EQ(read.ax, 0xFFFF);
    EXPECT_EQ(At(0xFFFF), 'r');
    EXPECT_EQ(At(0x0000), 'r') << "the 17th byte went to FFFF:0000";
    Dos(0x3E00, open.ax);

    Regs create = Dos(0x3C00, 0, 0, Text("OUT.BIN").off, 0x8000);
    ASSERT_FALSE(create.carry());
    EXPECT_EQ(Dos(0x4000, create.ax, 0xFFFF, 0x8000, kTop).ax, 0xFFFF);
    Dos(0x3E00, create.ax);
    EXPECT_EQ(ReadHostFile("OUT.BIN").size(), 0xFFFFu);
}

TEST_F(HostileInputTest, TextsAndTablesAtTheTopOfMemory) {
    // A '$' string that has no '$': one segment's worth, then it stops.
    for (uint32_t i = 0; i < 0x10000; ++i) At(uint16_t(i)) = 'x';
    Dos(0x0900, 0, 0, 0x0000, kTop);
    EXPECT_EQ(out_.size(), 0x10000u);

    // A name that no NUL ends, and nothing else changes.
    Regs open = Dos(0x3D00, 0, 0, 0xFFC0, kTop);
    EXPECT_TRUE(open.carry());
    EXPECT_EQ(open.ax, 3);

    // The key table and the calendar bytes wrap to offset 0.
    Regs keys;
    keys.cx = 0x0C, keys.ax = 0, keys.ds = kTop, keys.dx = 0xFF00;
    Int(0xDC, keys);
    EXPECT_EQ(At(0xFF00), 0x1B) << "f1 starts with ESC";
    EXPECT_EQ(At(uint16_t(0xFF00 + 320 + 8 * 6)), 0x1A) << "HOME/CLR's string, past the wrap";
    Regs clock;
    clock.ax = 0x0000, clock.es = kTop, clock.bx = 0xFFFE;
    Int(0x1C, clock);
    EXPECT_EQ(At(0xFFFE), 0x26);
    EXPECT_EQ(At(0x0003), 0x00) << "the sixth byte, seconds";
}

}  // namespace
}  // namespace pc98::testing
