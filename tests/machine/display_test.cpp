// Display controllers, mode register, pages and palette.
#include <vector>

#include "tests/machine/fixture.h"

namespace pc98::test {
namespace {

// Drives a fresh machine through its ports and checks the display state that results: line count
// and display enable, recorded controller commands, reports of accesses that are not modelled,
// status bits, both palettes and the page split. Two helpers serve the controller tests, one
// sending a command with its parameters and the other finding what the machine kept of it. The
// palette and page tests write their ports directly, and order matters there, since the colour
// mode set through 6Ah decides what A8h to AEh mean.
class DisplayTest : public MachineTest {
protected:
    // The command byte goes out first because bytes written to A0h count as parameters of the
    // latest command.
    void command(uint8_t c, std::vector<uint8_t> params = {}) {
        m.out(0xA2, c);
        for (uint8_t p : params) m.out(0xA0, p);
    }
    // The first match is enough, since repeating a command replaces its record instead of adding
    // one. Null means the command was never recorded.
    const GdcCommandRecord* record(uint8_t c) {
        for (const auto& r : m.gdcCommands())
            if (r.command == c) return &r;
        return nullptr;
    }
};

TEST_F(DisplayTest, SyncDecidesTheLinesShownAndTheDisplayEnable) {
    EXPECT_EQ(m.displayLines(), 400);
    struct Case {
        uint8_t command;
        std::vector<uint8_t> sync;
        int lines;
        bool on;
    };
    // The line count is the seventh sync byte plus 256 times the low two bits of the eighth: 99h
    // and 41h give 153 + 256 = 409, 90h and 65h give 144 + 256 = 400. The display enable comes
    // from bit 0 of the command, so 0Eh blanks and 0Fh shows.
    const Case cases[] = {
        {0x0E, {0x16, 0x26, 0x03, 0x11, 0x83, 0x07, 0x99, 0x41}, 409, false},
        {0x0F, {0x16, 0x26, 0x03, 0x11, 0x83, 0x07, 0x90, 0x65}, 400, true},
        {0x0E, {0x02, 0x26, 0x03, 0x11, 0x83, 0x07, 0x00, 0x03}, 768, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        command(c.command, c.sync);
        EXPECT_EQ(m.displayLines(), c.lines);
        EXPECT_EQ(m.graphicDisplayOn(), c.on);
    }
    // The last case left the display off, so this check sees 0Dh really turn it on.
    command(0x0D);
    EXPECT_TRUE(m.graphicDisplayOn());
    command(0x0C);
    EXPECT_FALSE(m.graphicDisplayOn());
}

TEST_F(DisplayTest, KeepsTheLastParametersOfEachCommand) {
    command(0x0E, {0x16, 0x26, 0x03, 0x11, 0x83, 0x07, 0x99, 0x41});
    command(0x47, {0x28});
    command(0x70, {0x00, 0x00, 0x90, 0x19});
    command(0x70, {0x00, 0x00, 0x00, 0x19});
    command(0x46, {0x00});
    ASSERT_NE(record(0x70), nullptr);
    EXPECT_EQ(record(0x70)->params, (std::vector<uint8_t>{0x00, 0x00, 0x00, 0x19}));
    EXPECT_EQ(record(0x47)->params, (std::vector<uint8_t>{0x28}));
    EXPECT_EQ(record(0x0E)->params.size(), 8u);
    // Five commands were sent but 70h came twice, which leaves 0Eh, 47h, 70h and 46h.
    EXPECT_EQ(m.gdcCommands().size(), 4u);
}

TEST_F(DisplayTest, CommandsNotModelledAreReported) {
    std::vector<std::string> notes;
    m.setNoteSink([&](const std::string& s) { notes.push_back(s); });
    command(0x6C);  // a drawing command
    command(0x6C);
    m.in(0x1234);
    auto all = m.unmodelledAccesses();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].port, 0xA2);
    EXPECT_EQ(all[0].count, 2u);
    EXPECT_EQ(all[1].port, 0x1234);
    EXPECT_FALSE(all[1].write);
    EXPECT_EQ(notes.size(), 2u) << "told once per port and direction";
}

TEST_F(DisplayTest, StatusShowsAnEmptyQueueAndNeverDrawing) {
    for (int i = 0; i < 50; ++i) {
        uint8_t s = m.in(0xA0);
        // Bit 2 is the empty queue and bit 3 is drawing in progress. The mask drops the other
        // bits, which may differ from read to read.
        EXPECT_EQ(s & 0x0C, 0x04);
    }
}

TEST_F(DisplayTest, PaletteAndModeRegisters) {
    struct Default {
        int index;
        uint8_t g, r, b;
    };
    const Default defaults[] = {
        {0, 0, 0, 0}, {1, 0, 0, 0xA}, {2, 0, 0xA, 0}, {4, 0xA, 0, 0}, {7, 0xA, 0xA, 0xA},
        {8, 7, 7, 7}, {9, 0, 0, 0xF}, {14, 0xF, 0xF, 0}, {15, 0xF, 0xF, 0xF},
    };
    for (const Default& d : defaults) {
        SCOPED_TRACE(d.index);
        uint8_t g, r, b;
        m.paletteEntry(d.index, g, r, b);
        EXPECT_EQ(g, d.g);
        EXPECT_EQ(r, d.r);
        EXPECT_EQ(b, d.b);
    }
    EXPECT_FALSE(m.sixteenColourMode());
    m.out(0x6A, 0x01);
    EXPECT_TRUE(m.sixteenColourMode());
    m.out(0xA8, 0x15);  // index 5: only 4 bits count
    // The index goes to A8h first, then AAh, ACh and AEh set green, red and blue of that entry. Of
    // F3h only the low four bits count, hence the 3 below.
    m.out(0xAA, 0x01);
    m.out(0xAC, 0x02);
    m.out(0xAE, 0xF3);
    uint8_t g, r, b;
    m.paletteEntry(5, g, r, b);
    EXPECT_EQ(g, 1);
    EXPECT_EQ(r, 2);
    EXPECT_EQ(b, 3);
    // Both values have bit 0 clear, so a mode register that copied bit 0 of every write would fall
    // back to 8 colours here.
    m.out(0x6A, 0x82);
    m.out(0x6A, 0x84);
    EXPECT_TRUE(m.sixteenColourMode()) << "clock selects leave the colour mode";
    m.out(0x6A, 0x00);
    EXPECT_FALSE(m.sixteenColourMode());

}

// Outside 16-colour mode the four palette ports are the packed registers of
// the 8-colour palette, two colours each; the 16-colour palette keeps its
// entries meanwhile.
TEST_F(DisplayTest, EightColourPaletteIsPackedInTheFourPorts) {
    struct Case {
        uint16_t port;
        uint8_t value;
        int upper, lower;   // the colours it holds
    };
    // The high digit of a port is the upper colour and the low digit the lower one: 37h on A8h
    // maps colour 3 to 3 and 7 to 7.
    const Case cases[] = {{0xA8, 0x37, 3, 7}, {0xAA, 0x15, 1, 5}, {0xAC, 0x26, 2, 6}, {0xAE, 0x04, 0, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.port);
        EXPECT_EQ(m.digitalColour(c.upper), c.upper) << "the identity at power-on";
        EXPECT_EQ(m.digitalColour(c.lower), c.lower);
        m.out(c.port, 0x52);
        EXPECT_EQ(m.digitalColour(c.upper), 5);
        EXPECT_EQ(m.digitalColour(c.lower), 2);
        EXPECT_EQ(m.in(c.port), 0x52);
        // Puts the identity back, which the check of colour 3 in 16-colour mode relies on.
        m.out(c.port, c.value);
    }
    uint8_t g, r, b;
    m.paletteEntry(3, g, r, b);
    EXPECT_EQ(g, 0);
    EXPECT_EQ(r, 0xA) << "the 16-colour palette is untouched";
    EXPECT_EQ(b, 0xA);
    m.out(0x6A, 0x01);
    // Here 03h is an index. Taken as a packed pair it would set digital colour 3 to 0, and the
    // next check would fail.
    m.out(0xA8, 0x03);
    m.out(0xAA, 0x0F);
    EXPECT_EQ(m.digitalColour(3), 3) << "in 16-colour mode the ports reach the 16-colour palette";
    m.paletteEntry(3, g, r, b);
    EXPECT_EQ(g, 0xF);
}

// Two pages of four planes: the CPU and the charger reach the page A6h
// names, the screen shows the one A4h names.
TEST_F(DisplayTest, PagesSplitWhatIsWrittenFromWhatIsShown) {
    // Plane 3 at E000h is only reachable in 16-colour mode, so this precedes the writes.
    m.out(0x6A, 0x01);
    sys::poke8(MakeFar(0xA800, 5), 0x11);
    sys::poke8(MakeFar(0xE000, 5), 0x33);
    m.out(0xA6, 0x01);
    EXPECT_EQ(m.writtenPage(), 1);
    EXPECT_EQ(sys::peek8(MakeFar(0xA800, 5)), 0x00) << "page 1 starts empty";
    sys::poke8(MakeFar(0xA800, 5), 0x22);
    m.out(0x7C, 0xC0);
    for (int i = 0; i < 4; ++i) m.out(0x7E, 0xFF);
    // With all tiles FFh this one write puts 0Fh into all four planes of page 1, so plane 3 can
    // prove it later although only B000h was addressed.
    sys::poke8(MakeFar(0xB000, 6), 0x0F);
    m.out(0x7C, 0x00);
    EXPECT_EQ(m.shownPage(), 0);
    EXPECT_EQ(m.plane(0)[5], 0x11) << "the screen still shows page 0";
    EXPECT_EQ(m.plane(3)[5], 0x33);
    EXPECT_EQ(m.plane(1)[6], 0x00);
    m.out(0xA4, 0x01);
    EXPECT_EQ(m.shownPage(), 1);
    EXPECT_EQ(m.plane(0)[5], 0x22);
    EXPECT_EQ(m.plane(3)[6], 0x0F) << "the charger wrote page 1's planes";
    m.out(0xA6, 0x00);
    EXPECT_EQ(sys::peek8(MakeFar(0xA800, 5)), 0x11);
    EXPECT_EQ(sys::peek8(MakeFar(0xE000, 5)), 0x33);
    EXPECT_EQ(m.plane(0)[5], 0x22) << "page 1 is still shown";
    m.out(0xA4, 0x00);
    EXPECT_EQ(m.plane(0)[5], 0x11);
}

}  // namespace
}  // namespace pc98::test
