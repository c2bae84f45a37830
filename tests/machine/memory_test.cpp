// Far memory, the near data of the running program and host pointers: every
// access stays inside the machine's own memory.
#include <cstring>
#include <memory>

#include "tests/machine/fixture.h"

namespace pc98::test {
namespace {

using MemoryTest = MachineTest;

// Segment times 16 plus offset gives the linear address: 1234:0010 and 1235:0000 are both 12350h,
// so the word written through one reads back through the other.
TEST_F(MemoryTest, FarAccessesAreLittleEndianAndWrapWithinTheSegment) {
    sys::poke16(MakeFar(0x1234, 0x10), 0xBEEF);
    EXPECT_EQ(m.memory()[0x12350], 0xEF);
    EXPECT_EQ(m.memory()[0x12351], 0xBE);
    EXPECT_EQ(sys::peek16(MakeFar(0x1235, 0x00)), 0xBEEF);

    sys::pokeFar(MakeFar(0, 0x33 * 4), MakeFar(0xC000, 0x0123));
    EXPECT_EQ(m.vector(0x33), MakeFar(0xC000, 0x0123));
    EXPECT_EQ(sys::peekFar(MakeFar(0, 0x33 * 4)), MakeFar(0xC000, 0x0123));

    // FFFF:FFFF is the highest byte reachable; the word there wraps to FFFF:0000.
    sys::poke16(MakeFar(0xFFFF, 0xFFFF), 0x1122);
    // FFFF0h + FFFFh = 10FFEFh, which is 11h below the memory size of 110000h. Addresses above 1
    // MB are therefore real memory and do not fold back to 0.
    EXPECT_EQ(m.memory()[kMemorySize - 0x11], 0x22);
    EXPECT_EQ(m.memory()[0xFFFF0], 0x11);
    EXPECT_EQ(sys::peek16(MakeFar(0xFFFF, 0xFFFF)), 0x1122);
}

TEST_F(MemoryTest, BulkCopiesWrapWithinTheSegmentToo) {
    const uint8_t bytes[4] = {1, 2, 3, 4};
    sys::copyToFar(MakeFar(0xFFFF, 0xFFFE), bytes, 4);
    uint8_t back[4] = {};
    sys::copyFromFar(back, MakeFar(0xFFFF, 0xFFFE), 4);
    EXPECT_EQ(std::memcmp(back, bytes, 4), 0);
    // The first two bytes fill offsets FFFEh and FFFFh; the third continues at offset 0 of the
    // same segment.
    EXPECT_EQ(m.memory()[0xFFFF0], 3);
    EXPECT_EQ(m.memory()[0xFFFF1], 4);

    sys::fillFar(MakeFar(0x5000, 0), 0xAA, 16);
    sys::copyFar(MakeFar(0x5000, 1), MakeFar(0x5000, 0), 8);  // overlapping, forwards
    EXPECT_EQ(m.memory()[0x50008], 0xAA);
}

TEST_F(MemoryTest, NearPointerIsTheProgramsSegmentAndChecksBounds) {
    auto* p = static_cast<uint8_t*>(sys::nearPointer(0x1200, 4));
    EXPECT_EQ(p, m.memory() + kProgramSegment * 16u + 0x1200);
    EXPECT_EQ(sys::nearOffset(p + 3), 0x1203);
    EXPECT_EQ(sys::farOf(p), MakeFar(kProgramSegment, 0x1200));
    // FFF0h + 16 ends exactly at the 64 KB limit and is allowed; one byte more is fatal.
    EXPECT_NE(sys::nearPointer(0xFFF0, 16), nullptr);

    EXPECT_DEATH(sys::nearPointer(0xFFF0, 17), "beyond the program's segment");
    // This address is in the machine's memory but below the program's segment, which starts at
    // 10000h.
    EXPECT_DEATH(sys::nearOffset(m.memory() + 0x100), "outside the program's segment");
    int onTheHost = 0;
    EXPECT_DEATH(sys::nearOffset(&onTheHost), "outside the program's segment");
}

TEST_F(MemoryTest, NearDataOfAProgramHighInMemoryStaysInside) {
    // The highest possible segment ends at FFFF0h + 10000h = 10FFF0h, still inside memory, so the
    // segment limit alone decides here.
    m.pushContext({0xFFFF});
    EXPECT_NE(sys::nearPointer(0xFF00, 0xF0), nullptr);
    EXPECT_DEATH(sys::nearPointer(0xFF00, 0x101), "beyond");
    m.popContext();
}

TEST_F(MemoryTest, HostPointersForTheRuntimeHeap) {
    void* p = sys::hostPointer(MakeFar(0x2000, 0x0013), 32);
    EXPECT_EQ(p, m.memory() + 0x20013);
    // The far pointer comes back normalised, with the smallest offset: 20013h becomes 2001:0003.
    EXPECT_EQ(sys::farFromHost(p), MakeFar(0x2001, 0x0003));
    // The limit here is the end of memory and not of the segment: 10FFE0h + 20h = 110000h just
    // fits, and 21h gives null instead of ending the program.
    EXPECT_EQ(sys::hostPointer(MakeFar(0xFFFF, 0xFFF0), 0x21), nullptr);
    EXPECT_NE(sys::hostPointer(MakeFar(0xFFFF, 0xFFF0), 0x20), nullptr);
    int onTheHost = 0;
    EXPECT_TRUE(sys::farFromHost(&onTheHost).isNull());
    // The segment cannot exceed FFFFh, so above 1 MB the offset grows past 15: 100005h - FFFF0h =
    // 15h.
    EXPECT_EQ(sys::farFromHost(m.memory() + 0x100005), MakeFar(0xFFFF, 0x0015));
}

TEST(MachineScopeTest, ScopesNestAndRestore) {
    Machine a, b;
    EXPECT_EQ(CurrentMachine(), nullptr);
    {
        MachineScope sa(a);
        {
            MachineScope sb(b);
            EXPECT_EQ(CurrentMachine(), &b);
        }
        EXPECT_EQ(CurrentMachine(), &a);
    }
    EXPECT_EQ(CurrentMachine(), nullptr);
    EXPECT_DEATH(sys::inp(0x41), "no machine");
}

TEST(MachineScopeTest, ScopesRestoreWithoutTouchingAMachineThatIsGone) {
    auto gone = std::make_unique<Machine>();
    auto outer = std::make_unique<MachineScope>(*gone);
    // The machine goes while its scope is still open. The inner scope then saves and puts back a
    // pointer to it, so scopes may copy that pointer but must never follow it.
    gone.reset();
    {
        Machine b;
        MachineScope inner(b);
        EXPECT_EQ(CurrentMachine(), &b);
    }
    outer.reset();
    EXPECT_EQ(CurrentMachine(), nullptr);
}

}  // namespace
}  // namespace pc98::test
