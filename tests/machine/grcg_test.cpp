// The graphic charger in front of the four planes, reached through far
// memory as programs reach it.
#include <array>
#include <vector>

#include "tests/machine/fixture.h"

namespace pc98::test {
namespace {

using Planes = std::array<uint8_t, 4>;
// Checks how one CPU access to a plane window turns into reads or writes of all four planes,
// depending on the charger's mode and tiles. A typical test presets the planes behind the
// charger's back, sets mode and tiles through 7Ch and 7Eh, makes a far-memory access and compares
// the four bytes at that offset. Mode and tiles stay in force until written again, so later steps
// of a test build on earlier ones. The last tests cover the write counters, port timing and
// tracing, and bulk calls.
constexpr uint16_t kPlaneSeg[4] = {0xA800, 0xB000, 0xB800, 0xE000};

// On a 16-colour screen, where the CPU reaches all four plane windows.
class GrcgTest : public MachineTest {
protected:
    GrcgTest() { m.out(0x6A, 0x01); }
    // Stores straight into the machine's memory, so the charger, whatever its mode, cannot alter
    // the preset and no plane write goes through the bus.
    void setPlanes(uint16_t offset, Planes v) {
        for (int p = 0; p < 4; ++p) m.memory()[kPlaneSeg[p] * 16u + offset] = v[p];
    }
    // Reads the shown page, which is the written one too as long as no test here switches pages.
    Planes planesAt(uint16_t offset) {
        Planes v;
        for (int p = 0; p < 4; ++p) v[p] = m.plane(p)[offset];
        return v;
    }
    // The mode must go first: writing it restarts the tile index, so the four tiles land in planes
    // 0 to 3.
    void charger(uint8_t mode, Planes tiles) {
        m.out(0x7C, mode);
        for (uint8_t t : tiles) m.out(0x7E, t);
    }
};

TEST_F(GrcgTest, WritesCombineTilesAndDataPerMode) {
    struct Case {
        const char* name;
        uint8_t mode;
        Planes tiles, before;
        uint8_t data;
        Planes after;
    };
    // Read-modify-write keeps the old bits where the data is 0 and takes the tile's where it is 1.
    // In the first case plane 0 has 0Fh, data 3Ch and tile FFh: 0Fh & C3h = 03h, and 3Ch from the
    // tile makes 3Fh. Each of the low four mode bits shields one plane, so CAh, with bits 1 and 3
    // set, spares planes 1 and 3.
    const Case cases[] = {
        {"rmw all planes", 0xC0, {0xFF, 0x00, 0xFF, 0x00}, {0x0F, 0x0F, 0xF0, 0xF0}, 0x3C,
         {0x3F, 0x03, 0xFC, 0xC0}},
        {"rmw planes 1 and 3 left alone", 0xCA, {0xFF, 0xFF, 0xFF, 0xFF}, {0, 0, 0, 0}, 0x81,
         {0x81, 0x00, 0x81, 0x00}},
        {"rmw with every data bit set gives each plane its tile", 0xC0, {0x0F, 0x00, 0xFF, 0x3C}, {0xAA, 0x55, 0x00, 0xFF},
         0xFF, {0x0F, 0x00, 0xFF, 0x3C}},
        {"rmw with every data bit set leaves a plane left alone", 0xC4, {0x0F, 0x00, 0xFF, 0x3C}, {0xAA, 0x55, 0x00, 0xFF},
         0xFF, {0x0F, 0x00, 0x00, 0x3C}},
        {"tdw ignores the data", 0x80, {0x12, 0x34, 0x56, 0x78}, {0xFF, 0xFF, 0xFF, 0xFF}, 0x00,
         {0x12, 0x34, 0x56, 0x78}},
        {"tdw plane 0 left alone", 0x81, {0x12, 0x34, 0x56, 0x78}, {0xAA, 0xAA, 0xAA, 0xAA}, 0xFF,
         {0xAA, 0x34, 0x56, 0x78}},
        {"off writes only the addressed plane", 0x00, {0xFF, 0xFF, 0xFF, 0xFF}, {1, 2, 3, 4}, 0x99,
         {0x99, 2, 3, 4}},
        {"mode with bit 7 clear is off", 0x40, {0xFF, 0xFF, 0xFF, 0xFF}, {1, 2, 3, 4}, 0x99,
         {0x99, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setPlanes(100, c.before);
        charger(c.mode, c.tiles);
        sys::poke8(MakeFar(0xA800, 100), c.data);
        EXPECT_EQ(planesAt(100), c.after);
    }
}

TEST_F(GrcgTest, AnyPlaneWindowReachesAllPlanesModulo8000h) {
    struct Case {
        FarPtr at;
        uint16_t offset;
    };
    // Only the low 15 bits of the linear address select the byte: B000:FFFF is BFFFFh, which
    // leaves 7FFFh.
    const Case cases[] = {
        {MakeFar(0xB800, 0x0010), 0x0010},
        {MakeFar(0xE000, 0x7FFF), 0x7FFF},
        {MakeFar(0xA800, 0x8005), 0x0005},   // A800:8005 is B000:0005
        {MakeFar(0xB000, 0xFFFF), 0x7FFF},   // lands in the B800h window
    };
    charger(0xC0, {0xFF, 0xFF, 0xFF, 0xFF});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        sys::poke8(c.at, 0xFF);
        EXPECT_EQ(planesAt(c.offset), (Planes{0xFF, 0xFF, 0xFF, 0xFF}));
    }
}

// In 8-colour mode plane 3 is not there for the charger either: it keeps
// its bytes under any write and stays out of the compare.
TEST_F(GrcgTest, EightColoursLeavePlane3OutOfTheCharger) {
    setPlanes(0x10, {0x00, 0x00, 0x00, 0x5A});
    m.out(0x6A, 0x00);
    charger(0xC0, {0xFF, 0x00, 0xFF, 0xFF});
    sys::poke8(MakeFar(0xE000, 0x10), 0xFF);
    EXPECT_EQ(planesAt(0x10), (Planes{0, 0, 0, 0x5A})) << "a write through the missing window is lost";
    // The same charger setting through a window that exists: planes 0 and 2 take 0Fh from their
    // FFh tiles, plane 1 gets 0 and plane 3 keeps 5Ah although its tile is FFh.
    sys::poke8(MakeFar(0xA800, 0x10), 0x0F);
    EXPECT_EQ(planesAt(0x10), (Planes{0x0F, 0x00, 0x0F, 0x5A}));
    charger(0x80, {0xFF, 0xFF, 0xFF, 0xFF});
    sys::fillFar(MakeFar(0xB000, 0x11), 0, 1);
    EXPECT_EQ(planesAt(0x11), (Planes{0xFF, 0xFF, 0xFF, 0x00})) << "a tile write too";
    // These tiles equal planes 0 to 2 at 10h but not plane 3, so the result shows whether plane 3
    // is compared.
    charger(0x80, {0x0F, 0x00, 0x0F, 0x00});
    EXPECT_EQ(sys::peek8(MakeFar(0xB000, 0x10)), 0xFF) << "the compare leaves plane 3 out";
    EXPECT_EQ(sys::peek8(MakeFar(0xE000, 0x10)), 0xFF) << "the missing window reads FFh";
    m.out(0x6A, 0x01);
    // Tiles and charger mode survive the colour switch. Plane 3 holds 5Ah against tile 00h, so the
    // bits that match are its inverse, A5h.
    EXPECT_EQ(sys::peek8(MakeFar(0xB000, 0x10)), 0xA5) << "back in 16 colours it counts";
}

TEST_F(GrcgTest, TileIndexWrapsAndRestartsOnModeWrite) {
    m.out(0x7C, 0x80);
    for (uint8_t t : {0x11, 0x22, 0x33, 0x44, 0x55}) m.out(0x7E, t);  // the fifth goes to plane 0 again
    sys::poke8(MakeFar(0xA800, 0), 0);
    EXPECT_EQ(planesAt(0), (Planes{0x55, 0x22, 0x33, 0x44}));

    // After five tiles the index stands at plane 1, so without the restart 66h would replace 22h.
    // The other three tiles keep their values.
    m.out(0x7C, 0x80);
    m.out(0x7E, 0x66);  // after a mode write: plane 0
    sys::poke8(MakeFar(0xA800, 1), 0);
    EXPECT_EQ(planesAt(1), (Planes{0x66, 0x22, 0x33, 0x44}));
}

TEST_F(GrcgTest, ReadsCompareInTileModeAndArePlainInRmw) {
    setPlanes(7, {0xF0, 0xCC, 0xAA, 0x20});
    // Colour 5 (planes 0 and 2) is only at bit 5, and there plane 3 is set too.
    charger(0x80, {0xFF, 0x00, 0xFF, 0x00});
    // A result bit is 1 where every compared plane equals its tile: F0h & 33h & AAh leaves 20h,
    // and plane 3, with that bit set against tile 00h, clears it.
    EXPECT_EQ(sys::peek8(MakeFar(0xB000, 7)), 0x00);
    charger(0x88, {0xFF, 0x00, 0xFF, 0x00});  // plane 3 left out of the compare
    EXPECT_EQ(sys::peek8(MakeFar(0xA800, 7)), 0x20);
    charger(0xC0, {0, 0, 0, 0});
    EXPECT_EQ(sys::peek8(MakeFar(0xB000, 7)), 0xCC);
    m.out(0x7C, 0x00);
    EXPECT_EQ(sys::peek8(MakeFar(0xB800, 7)), 0xAA);
}

TEST_F(GrcgTest, WordWritesAreTwoByteWritesAndAreCounted) {
    charger(0xC0, {0xFF, 0x00, 0x00, 0xFF});
    // Both counts are taken after the charger is set up, since its own four tile writes are
    // counted as well.
    uint64_t planeWrites = m.planeWriteCount();
    uint64_t tileWrites = m.tileWriteCount();
    sys::poke16(MakeFar(0xA800, 0x7FFF), 0x0F80);  // the high byte wraps to offset 0
    EXPECT_EQ(planesAt(0x7FFF), (Planes{0x80, 0x00, 0x00, 0x80}));
    EXPECT_EQ(planesAt(0x0000), (Planes{0x0F, 0x00, 0x00, 0x0F}));
    // The count is per byte the CPU writes, not per plane touched, so a word adds 2 although it
    // reaches all four planes twice.
    EXPECT_EQ(m.planeWriteCount() - planeWrites, 2u);

    m.out(0x7E, 1);
    m.out(0x7E, 2);
    EXPECT_EQ(m.tileWriteCount() - tileWrites, 2u);
    sys::poke8(MakeFar(0x1000, 0x500), 1);  // ordinary memory is not a plane write
    EXPECT_EQ(m.planeWriteCount() - planeWrites, 2u);
}

TEST_F(GrcgTest, ChargerPortsAreTracedCountedAndChargedLikeAnyPort) {
    for (bool traced : {false, true}) {
        SCOPED_TRACE(traced ? "traced" : "not traced");
        m.setPortTrace(traced);
        // Empties the log so that it holds just the ports of this pass.
        m.portLog().clear();
        Nanos start = m.now();
        uint64_t tiles = m.tileWriteCount();
        charger(0x80, {0x11, 0x22, 0x33, 0x44});
        // One mode write and four tile writes make five port accesses at 1000 ns each, the same
        // with tracing on or off.
        EXPECT_EQ(m.now() - start, 5 * 1'000u);
        EXPECT_EQ(m.tileWriteCount() - tiles, 4u);
        sys::poke8(MakeFar(0xA800, 9), 0);
        EXPECT_EQ(planesAt(9), (Planes{0x11, 0x22, 0x33, 0x44}));
        std::vector<uint16_t> ports;
        for (const PortAccess& a : m.portLog()) ports.push_back(a.port);
        const std::vector<uint16_t> expected = {0x7C, 0x7E, 0x7E, 0x7E, 0x7E};
        EXPECT_EQ(ports, traced ? expected : std::vector<uint16_t>{});
    }
}

TEST_F(GrcgTest, BulkCopiesGoThroughTheCharger) {
    charger(0xC0, {0xFF, 0xFF, 0x00, 0x00});
    const uint8_t bytes[3] = {0x01, 0x02, 0x04};
    sys::copyToFar(MakeFar(0xE000, 0x20), bytes, 3);
    // Offset 21h receives the second byte, 02h. It shows in planes 0 and 1, whose tiles are FFh,
    // and not in plane 3, the one addressed, whose tile is 00h.
    EXPECT_EQ(planesAt(0x21), (Planes{0x02, 0x02, 0x00, 0x00}));
    sys::fillFar(MakeFar(0xB000, 0x30), 0xFF, 2);
    EXPECT_EQ(planesAt(0x31), (Planes{0xFF, 0xFF, 0x00, 0x00}));
}

}  // namespace
}  // namespace pc98::test
