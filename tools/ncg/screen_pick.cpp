/*
 * Lets the user place a box on the graphic screen with the mouse, reads and inverts single pixels
 * there, and finds an unused numbered file name. PickArea records its position and progress in a
 * PickState as it goes, so that UndoPick can restore the screens both at its normal end and from a
 * break handler. The box is drawn by inversion, so the same drawing call shows and removes it.
 */
#include "tools/ncg/ncg.h"

#include "common/console_screen.h"
#include "common/graphic_planes.h"
#include "platform/api.h"
#include "rt/rt.h"

namespace {

constexpr uint8_t kMouseInt = 0x33;
constexpr uint8_t kBiosInt = 0x18;
constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 400;
constexpr int kBytesPerRow = 80;
constexpr uint8_t kShiftHeld = 0x01;
constexpr uint16_t kSnap = 0xFFF0;

bool OnScreen(int x, int y) { return x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight; }

FarPtr PixelByte(int plane, int x, int y) {
    // Eight pixels share a byte and a row takes 80 bytes, so (10, 2) lies at offset 161. Callers
    // check OnScreen first, which keeps the offset at 31999 or below.
    return MakeFar(kPlaneSegment[plane], uint16_t(x / 8 + kBytesPerRow * y));
}

void DrawBox(int x, int y, int w, int h) { XorBox(x, y, x + w - 1, y + h - 1); }

}  // namespace

MouseReading ReadMouse() {
    Regs r;
    r.ax = 3;
    sys::intr(kMouseInt, r);
    MouseReading m{int16_t(r.cx), int16_t(r.dx), (r.bx & 1) != 0, (r.bx & 2) != 0};
    Regs k;
    k.ax = 0x0200;
    sys::intr(kBiosInt, k);
    if (k.al() & kShiftHeld) {
        // Clearing the low four bits rounds down, so 37 becomes 32.
        m.x = int16_t(uint16_t(m.x) & kSnap);
        m.y = int16_t(uint16_t(m.y) & kSnap);
    }
    return m;
}

void SetMouseRange(int minX, int minY, int maxX, int maxY) {
    Regs r;
    r.ax = 7;
    r.cx = uint16_t(minX);
    r.dx = uint16_t(maxX);
    sys::intr(kMouseInt, r);
    r = Regs{};
    r.ax = 8;
    r.cx = uint16_t(minY);
    r.dx = uint16_t(maxY);
    sys::intr(kMouseInt, r);
}

void SetMousePosition(int x, int y) {
    Regs r;
    r.ax = 4;
    r.cx = uint16_t(x);
    r.dx = uint16_t(y);
    sys::intr(kMouseInt, r);
}

void SetTextDisplay(bool on) {
    Regs r;
    r.ax = on ? 0x0C00 : 0x0D00;
    sys::intr(kBiosInt, r);
}

// The box toggles in place: state says whether it is on the screen now.
void ToggleBox(PickState& s) {
    // The position and size must still be those the box was drawn with, or the second inversion
    // misses the first outline and leaves it on the screen.
    DrawBox(s.x, s.y, s.w, s.h);
    s.boxShown = uint8_t(!s.boxShown);
}

void UndoPick(PickState& s) {
    // Makes a second call harmless, as when a break comes after the choice has ended.
    if (!s.active) return;
    if (s.boxShown) ToggleBox(s);
    SetMouseRange(0, 0, kScreenWidth - 1, kScreenHeight - 1);
    SetTextDisplay(true);
    s.active = 0;
}

PickResult PickArea(int& x, int& y, int w, int h, PickState& s) {
    if (w == 0 || h == 0) return kPickNoArea;
    s = PickState{1, 0, int16_t(x), int16_t(y), int16_t(w), int16_t(h)};
    SetTextDisplay(false);
    ShowMouseCursor(false);
    // The limits are for the box's top left corner: with w = 16 the largest x is 624, and the box
    // ends at 639.
    SetMouseRange(0, 0, kScreenWidth - w, kScreenHeight - h);
    SetMousePosition(x, y);

    MouseReading m = ReadMouse();
    while (m.left || m.right) m = ReadMouse();
    s.x = int16_t(m.x);
    s.y = int16_t(m.y);
    ToggleBox(s);
    PickResult result = kPickChosen;
    while (!m.left) {
        m = ReadMouse();
        if (m.x != s.x || m.y != s.y) {
            // The old box must go before s.x and s.y change, since ToggleBox draws from them.
            ToggleBox(s);
            s.x = int16_t(m.x);
            s.y = int16_t(m.y);
            ToggleBox(s);
        }
        // Tested after the move and before the loop looks at the left button, so with both buttons
        // down the choice is cancelled.
        if (m.right) {
            result = kPickCancelled;
            break;
        }
    }
    x = s.x;
    y = s.y;
    UndoPick(s);
    return result;
}

int ReadScreenPixel(int x, int y) {
    if (!OnScreen(x, y)) return -1;
    // The leftmost pixel of a byte is its top bit: x = 10 gives 20h in byte 1 of the row.
    uint8_t bit = uint8_t(0x80u >> (x % 8));
    int colour = 0;
    for (int plane = 0; plane < 4; ++plane) {
        if (sys::peek8(PixelByte(plane, x, y)) & bit) colour |= 1 << plane;
    }
    return colour;
}

void XorPixel(int x, int y, uint8_t planeMask) {
    if (!OnScreen(x, y)) return;
    uint8_t bit = uint8_t(0x80u >> (x % 8));
    for (int plane = 0; plane < 4; ++plane) {
        if (!(planeMask & (1 << plane))) continue;
        FarPtr p = PixelByte(plane, x, y);
        sys::poke8(p, uint8_t(sys::peek8(p) ^ bit));
    }
}

void XorBox(int x1, int y1, int x2, int y2) {
    if (x1 > x2) { int t = x1; x1 = x2; x2 = t; }
    if (y1 > y2) { int t = y1; y1 = y2; y2 = t; }
    // 15 selects all four planes, so colour 5 turns into 10 and back again.
    for (int x = x1; x <= x2; ++x) XorPixel(x, y1, 15);
    for (int x = x1; x <= x2; ++x) XorPixel(x, y2, 15);
    for (int y = y1; y <= y2; ++y) XorPixel(x1, y, 15);
    for (int y = y1; y <= y2; ++y) XorPixel(x2, y, 15);
}

int FindFreeNumberedName(const char* name, int digits, char* out) {
    if (digits < 1 || digits > 4) return -1;
    char drive[rt::kMaxDrive];
    char dir[rt::kMaxDir];
    char base[rt::kMaxFile];
    char ext[rt::kMaxExt];
    rt::fnsplit(name, drive, dir, base, ext);
    // The doubled percent sign survives as one: 2 digits give "%02d", so i = 7 turns "noname.cur"
    // into "noname07.cur".
    char format[8];
    rt::snprintf(format, sizeof format, "%%0%dd", digits);
    int limit = 1;
    for (int i = 0; i < digits; ++i) limit *= 10;
    for (int i = 0; i < limit; ++i) {
        char numbered[rt::kMaxFile + 8];
        char number[8];
        rt::snprintf(number, sizeof number, format, i);
        rt::snprintf(numbered, sizeof numbered, "%s%s", base, number);
        if (!rt::fnmerge(out, drive, dir, numbered, ext)) return -1;
        if (!rt::fileExists(out)) return i;
    }
    return -1;
}
