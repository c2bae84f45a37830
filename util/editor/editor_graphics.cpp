#include "util/editor/editor_graphics.h"

#include "platform/api.h"
#include "rt/rt.h"
#include "util/editor/screen_io.h"

namespace {

constexpr int kWidth = 640;
constexpr int kLines = 409;
constexpr int kBoxWidth = 80;
constexpr int kBoxHeight = 50;
constexpr int kBoxColumns = 8;
constexpr int kBoxRows = 9;
constexpr uint8_t kGridColour = 15;

// Top edge left to right, right edge down, bottom edge right to left, left
// edge up, each corner once.
void DrawBox(int x0, int y0, int x1, int y1, uint8_t colour) {
    for (int x = x0; x <= x1; ++x) SetPixel(x, y0, colour);
    for (int y = y0 + 1; y <= y1; ++y) SetPixel(x1, y, colour);
    for (int x = x1 - 1; x >= x0; --x) SetPixel(x, y1, colour);
    for (int y = y1 - 1; y > y0; --y) SetPixel(x0, y, colour);
}

}  // namespace

void ClearPlanes409() {
    for (uint16_t seg : kPlaneSegments) sys::fillFar(MakeFar(seg, 0), 0, kPlaneBytes409);
}

void SetPixel(int x, int y, uint8_t colour) {
    if (x < 0 || x >= kWidth || y < 0 || y >= kLines) return;
    uint16_t offset = uint16_t(x / 8 + 80 * y);
    uint8_t bit = uint8_t(0x80 >> (x % 8));
    for (int plane = 0; plane < 4; ++plane) {
        FarPtr p = MakeFar(kPlaneSegments[plane], offset);
        uint8_t v = sys::peek8(p);
        sys::poke8(p, (colour >> plane) & 1 ? uint8_t(v | bit) : uint8_t(v & ~bit));
    }
}

void DrawTestGrid() {
    for (int j = 0; j < kBoxRows; ++j) {
        for (int i = 0; i < kBoxColumns; ++i) {
            int x = kBoxWidth * i, y = kBoxHeight * j;
            DrawBox(x, y, x + kBoxWidth - 1, y + kBoxHeight - 1, kGridColour);
        }
    }
}

bool AllocateScreenCopy(ScreenCopy& copy) {
    bool complete = true;
    for (uint16_t& plane : copy.planes) {
        plane = rt::farAlloc(kPlaneBytes409);
        if (plane == 0) complete = false;
    }
    if (!complete) FreeScreenCopy(copy);
    return complete;
}

void FreeScreenCopy(ScreenCopy& copy) {
    for (uint16_t& plane : copy.planes) {
        if (plane != 0) rt::farFree(plane);
        plane = 0;
    }
}

void SaveScreen(const ScreenCopy& copy) {
    for (int i = 0; i < 4; ++i) sys::copyFar(MakeFar(copy.planes[i], 0), MakeFar(kPlaneSegments[i], 0), kPlaneBytes409);
}

void RestoreScreen(const ScreenCopy& copy, int planes) {
    for (int i = 0; i < planes; ++i) sys::copyFar(MakeFar(kPlaneSegments[i], 0), MakeFar(copy.planes[i], 0), kPlaneBytes409);
}
