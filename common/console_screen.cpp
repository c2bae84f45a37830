/*
 * Reaches the mouse driver through INT 33h and sets up graphics through the display BIOS and
 * direct port writes. No state is kept between calls; the colour mode is found by probing.
 */
#include "common/console_screen.h"

#include "common/display_ports.h"
#include "common/fourth_plane.h"
#include "common/gdc_sync.h"
#include "platform/api.h"
#include "rt/rt.h"

namespace {

constexpr uint8_t kSixteenColours = 0x01;
constexpr uint8_t kEightColours = 0x00;
constexpr int kLinesPerPage = 19;

}  // namespace

bool MouseDriverPresent() {
    Regs reset;
    reset.ax = 0;
    sys::intr(0x33, reset);
    Regs position;
    position.ax = 3;
    sys::intr(0x33, position);
    return reset.ax == 0xFFFF && reset.bx == 2 && position.ax == 3;
}

void ShowMouseCursor(bool show) {
    Regs r;
    r.ax = show ? 1 : 2;
    sys::intr(0x33, r);
}

void ShowHelpPaged(const char* const* table) {
    int printed = 0;
    for (int i = 0; table[i] != nullptr; ++i) {
        rt::printf("%s", table[i]);
        // A table of exactly 19 strings still asks for a key after its last one.
        if (++printed == kLinesPerPage) {
            rt::eprintf("more :");
            rt::getch();
            rt::eprintf("\n");
            printed = 0;
        }
    }
}

void InitGraphicScreen() {
    Regs r;
    r.ax = 0x4200;
    r.cx = 0xC000;
    sys::intr(0x18, r);
    SetGraphicDisplayEnable(false);
    sys::outp(kDrawPagePort, 0);
    sys::outp(kDisplayPagePort, 0);
    // From 8 colours plane 3 holds whatever nobody could see; cleared, the
    // picture keeps the colours 0-7 it had.
    const bool fromEightColours = !FourthPlaneMapped();
    // The probe above must come first: after this write plane 3 is mapped whatever the mode was.
    sys::outp(kModePort, kSixteenColours);
    // Clearing has to follow the switch, since in 8 colours the window keeps no writes.
    if (fromEightColours) ClearFourthPlane();
}

void SetEightColours() { sys::outp(kModePort, kEightColours); }
