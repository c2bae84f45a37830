// The display BIOS's graphic services: INT 18h AH=40h/41h show and hide the
// graphic screen and keep bit 7 of 054Ch; AH=42h sets the area and the page
// shown and the display from that bit, and leaves the planes alone.
#include "tests/dos/dos_fixture.h"

namespace pc98::testing {
namespace {

constexpr uint32_t kDisplayByte = 0x054C;

class GraphicBios : public DosTest {
protected:
    Regs Call(uint16_t ax, uint16_t cx = 0) {
        Regs r;
        r.ax = ax;
        r.cx = cx;
        return Int(0x18, r);
    }
    std::vector<uint8_t> Scroll() {
        for (const GdcCommandRecord& c : machine().gdcCommands())
            if (c.command == 0x70) return c.params;
        return {};
    }
};

TEST_F(GraphicBios, ShowAndHideKeepBit7Of054C) {
    mem()[kDisplayByte] = 0x15;
    Call(0x4000);
    EXPECT_EQ(mem()[kDisplayByte], 0x95);
    EXPECT_TRUE(machine().graphicDisplayOn());
    Call(0x4100);
    EXPECT_EQ(mem()[kDisplayByte], 0x15);
    EXPECT_FALSE(machine().graphicDisplayOn());
}

TEST_F(GraphicBios, AreaTakesItsLinesAndTheDisplayFrom054C) {
    struct Case {
        const char* what;
        uint8_t ch;
        bool shown;                   // bit 7 of 054Ch before
        std::vector<uint8_t> scroll;  // start address low, high; lines << 4, lines >> 4
        int page;
    };
    const Case cases[] = {
        {"640x400, shown", 0xC0, true, {0x00, 0x00, 0x00, 0x19}, 0},
        {"640x400, hidden", 0xC0, false, {0x00, 0x00, 0x00, 0x19}, 0},
        {"200 lines from line 200", 0x40, true, {0x40, 0x1F, 0x80, 0x0C}, 0},
        {"200 lines from line 0, page 1", 0x90, true, {0x00, 0x00, 0x80, 0x0C}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Call(c.shown ? 0x4000 : 0x4100);
        Call(c.shown ? 0x4100 : 0x4000);  // the display now says the opposite of the byte
        mem()[kDisplayByte] = c.shown ? 0x80 : 0x00;
        machine().out(0x6A, 0x01);
        machine().out(0xA4, 0x01 - c.page);
        mem()[0xA8000] = 0x5A;
        mem()[0xE0010] = 0xA5;
        Call(0x4200, uint16_t(c.ch << 8));
        EXPECT_EQ(Scroll(), c.scroll);
        EXPECT_EQ(machine().graphicDisplayOn(), c.shown);
        EXPECT_EQ(machine().shownPage(), c.page);
        EXPECT_EQ(mem()[0xA8000], 0x5A) << "the planes are left as they are";
        EXPECT_EQ(mem()[0xE0010], 0xA5);
    }
}

}  // namespace
}  // namespace pc98::testing
