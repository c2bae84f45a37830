// DESKTOP: a small application of the kind the mouse driver serves.  It
// draws a desktop on the 16-colour graphic screen (a patterned backdrop,
// two windows with title bars, icons) with a menu bar on the text screen,
// resets the driver, shows the cursor and reads the mouse the way a
// polling application does (INT 33h function 3), which is also what makes
// the driver read the calendar clock for its status line.
//   DESKTOP [/P] [calls]   /P: leave the screen as it is and only poll;
//                          calls: mouse readings (default 6100)
#include "platform/api.h"
#include "platform/program_image.h"
#include "rt/rt.h"

namespace {

constexpr uint16_t kPlanes[4] = {0xA800, 0xB000, 0xB800, 0xE000};  // blue, red, green, intensity
constexpr int kWidth = 640, kHeight = 400, kRowBytes = 80;
constexpr long kDefaultCalls = 6100;  // a little more than the driver's clock interval

enum Colour : uint8_t { kBlack = 0, kBlue = 1, kCyan = 5, kWhite = 7, kGrey = 8, kLightBlue = 9, kYellow = 14 };

struct DesktopData {
    char text[96];  // a string for the direct console
};

// Fills x0..x1, y0..y1 (inclusive) with `colour`; `pattern` (a byte per
// row parity) masks the pixels that get it, the rest keep theirs.
void Fill(int x0, int y0, int x1, int y1, uint8_t colour, uint8_t evenMask = 0xFF, uint8_t oddMask = 0xFF) {
    for (int y = y0; y <= y1; ++y) {
        const uint8_t pattern = (y & 1) ? oddMask : evenMask;
        for (int b = x0 / 8; b <= x1 / 8; ++b) {
            uint8_t mask = 0xFF;
            if (b == x0 / 8) mask &= uint8_t(0xFF >> (x0 % 8));
            if (b == x1 / 8) mask &= uint8_t(0xFF << (7 - x1 % 8));
            mask &= pattern;
            for (int p = 0; p < 4; ++p) {
                FarPtr at = MakeFar(kPlanes[p], uint16_t(y * kRowBytes + b));
                uint8_t v = sys::peek8(at);
                v = (colour >> p) & 1 ? uint8_t(v | mask) : uint8_t(v & ~mask);
                sys::poke8(at, v);
            }
        }
    }
}

void Frame(int x0, int y0, int x1, int y1, uint8_t colour) {
    Fill(x0, y0, x1, y0, colour);
    Fill(x0, y1, x1, y1, colour);
    Fill(x0, y0, x0, y1, colour);
    Fill(x1, y0, x1, y1, colour);
}

// A window: shadow, frame, title bar, white client area with lines of "text".
void Window(int x0, int y0, int x1, int y1, bool active) {
    Fill(x0 + 6, y0 + 6, x1 + 6, y1 + 6, kBlack, 0xAA, 0x55);
    Fill(x0, y0, x1, y1, kWhite);
    Frame(x0, y0, x1, y1, kBlack);
    Fill(x0 + 1, y0 + 1, x1 - 1, y0 + 16, active ? kLightBlue : kGrey);
    Fill(x0, y0 + 17, x1, y0 + 17, kBlack);
    Fill(x1 - 14, y0 + 4, x1 - 4, y0 + 13, kWhite);
    Frame(x1 - 14, y0 + 4, x1 - 4, y0 + 13, kBlack);
    for (int y = y0 + 28; y + 4 < y1 - 8; y += 12) {
        int length = ((y * 37) % 5 + 3) * (x1 - x0) / 9;
        Fill(x0 + 12, y, x0 + 12 + length, y + 3, (y / 12) % 4 == 0 ? kBlue : kGrey);
    }
}

void Icon(int x, int y, uint8_t colour) {
    Fill(x + 3, y + 3, x + 35, y + 27, kBlack);
    Fill(x, y, x + 32, y + 24, colour);
    Frame(x, y, x + 32, y + 24, kBlack);
    Fill(x + 6, y + 6, x + 26, y + 8, kWhite);
}

// Text straight onto the text screen (INT DCh CL=10h), as PC-98
// applications draw their menus: nothing of it goes to standard output.
void Direct(const char* text) {
    DesktopData& d = sys::ProgramData<DesktopData>();
    rt::snprintf(d.text, sizeof d.text, "%s$", text);
    Regs r;
    r.cx = 0x0010;
    r.ax = 0x0100;
    FarPtr at = sys::farOf(d.text);
    r.ds = at.seg, r.dx = at.off;
    sys::intr(0xDC, r);
}

void TextAt(int row, int column, const char* text) {
    char line[96];
    rt::snprintf(line, sizeof line, "\x1b[%d;%dH%s", row + 1, column + 1, text);
    Direct(line);
}

void DrawDesktop() {
    sys::outp(0x6A, 0x01);  // 16 colours
    Regs r;
    r.ax = 0x4000;  // graphics on
    sys::intr(0x18, r);
    Fill(0, 0, kWidth - 1, kHeight - 1, kCyan);
    Fill(0, 0, kWidth - 1, kHeight - 1, kBlue, 0x88, 0x22);
    Fill(0, 0, kWidth - 1, 15, kBlack);
    Fill(0, 16, kWidth - 1, 16, kWhite);
    Window(48, 56, 375, 287, false);
    Window(232, 136, 559, 359, true);
    const uint8_t icons[] = {kYellow, 2, 4, 13};
    for (int i = 0; i < 4; ++i) Icon(584, 40 + i * 64, icons[i]);
    Direct("\x1b[2J");
    TextAt(0, 1, "File  Edit  View  Window  Help");
    TextAt(0, 64, "DESKTOP 1.0");
    TextAt(4, 7, "A:\\  files");
    TextAt(9, 30, "notes - COMPASS.NZS");
    const char* const labels[] = {"A:", "sets", "tools", "trash"};
    for (int i = 0; i < 4; ++i) TextAt((40 + i * 64 + 30) / 16, 73, labels[i]);
    // The DOS cursor two rows above the bottom: the shell's next prompt and
    // the line typed at it fit below the labels without scrolling them.
    TextAt(22, 0, "");
}

int DesktopMain(int argc, char** argv) {
    bool draw = true;
    long calls = kDefaultCalls;
    for (int i = 1; i < argc; ++i) {
        if ((argv[i][0] == '/' || argv[i][0] == '-') && (argv[i][1] == 'P' || argv[i][1] == 'p')) draw = false;
        else calls = rt::strtol(argv[i], nullptr, 10);
    }
    if (draw) DrawDesktop();
    Regs r;
    r.ax = 0x0000;
    sys::intr(0x33, r);
    if (r.ax != 0xFFFF) {
        rt::puts("DESKTOP: no mouse driver\r\n");
        return 1;
    }
    r = Regs{};
    r.ax = 0x0001;
    sys::intr(0x33, r);
    for (long i = 0; i < calls; ++i) {
        r = Regs{};
        r.ax = 0x0003;
        sys::intr(0x33, r);
    }
    return 0;
}

void StartDesktop() { rt::Start(DesktopMain); }

}  // namespace

extern const pc98::ProgramImage kDesktopProgram = {"DESKTOP", StartDesktop, sizeof(DesktopData)};
