/*
 * Drives the text screen, keyboard and palette at three levels: escape sequences on standard
 * error, DOS and BIOS interrupts, and direct port writes.
 */
#include "util/editor/screen_io.h"

#include "common/display_ports.h"
#include "platform/api.h"
#include "rt/rt.h"

namespace {

constexpr uint8_t kCmdCursorForm = 0x4B;
constexpr uint8_t kCursorShownRows16 = 0x8F;   // cursor shown, 16 lines per text row
constexpr uint8_t kCursorBottomLine = 15;

}  // namespace

void ClearTextScreen() { rt::eprintf("\033*"); }

void PlaceCursor(int column, int row) {
    if (column < 0 || column > 78) column = 0;
    if (row < 0 || row > 23) row = 0;
    rt::eprintf("\033[%d;%dH", row + 1, column + 1);
}

void ConsoleWrite(const char* text) {
    for (const char* p = text; *p != 0; ++p) {
        Regs r;
        r.ax = 0x0600;
        // Function 06h takes FFh in DL as a request for input, so the text must not hold that
        // byte.
        r.dx = uint8_t(*p);
        rt::dos(r);
    }
}

uint16_t WaitKey() {
    for (;;) {
        Regs r;
        r.ax = 0x0500;
        sys::intr(0x18, r);
        // BH stays 0 while no key is waiting, so the loop polls until one comes.
        if (r.bh() != 0) return r.ax;
    }
}

void SetTextCursorBlock(bool block) {
    uint8_t top = block ? 0 : uint8_t(kCursorBottomLine - 1);
    sys::outp(kTextGdcCommandPort, kCmdCursorForm);
    sys::outp(kTextGdcParameterPort, kCursorShownRows16);
    sys::outp(kTextGdcParameterPort, top);
    sys::outp(kTextGdcParameterPort, uint8_t(kCursorBottomLine << 3));
}

void SetPaletteEntry(uint8_t index, uint8_t green, uint8_t red, uint8_t blue) {
    // The index goes first, because the three levels are written to the entry it selects.
    sys::outp(kPaletteIndexPort, index);
    sys::outp(kPaletteRedPort, red);
    sys::outp(kPaletteGreenPort, green);
    sys::outp(kPaletteBluePort, blue);
}
