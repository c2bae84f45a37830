/*
 * Works straight on the memory of the four graphic planes, 409 lines of 80 bytes each.
 * DrawTestGrid builds its line patterns in near buffers and copies them out, while the screen copy
 * goes through one cycle: allocate, save, restore, free. Saving and restoring use all the segments
 * they are given unchecked, so they belong after a successful AllocateScreenCopy.
 */
#include "util/editor/editor_graphics.h"

#include "common/graphic_planes.h"
#include "platform/api.h"
#include "rt/rt.h"
#include "util/editor/screen_io.h"

namespace {

constexpr int kLines = 409;
constexpr int kBytesPerLine = 80;
constexpr int kBoxBytes = 10;   // a box is 80 pixels wide
constexpr int kBoxHeight = 50;
constexpr uint8_t kGridColour = 15;
static_assert(kBytesPerLine % kBoxBytes == 0 && uint32_t(kLines) * kBytesPerLine == kPlaneBytes409);

}  // namespace

void ClearPlanes409() {
    for (uint16_t seg : kPlaneSegment) sys::fillFar(MakeFar(seg, 0), 0, kPlaneBytes409);
}

// Line by line, the boxes side by side: their top and bottom lines are
// whole, the lines between hold their left and right pixels.  A run of
// equal lines is one copy of a line pattern.
void DrawTestGrid() {
    uint8_t edges[kBytesPerLine], sides[kBytesPerLine], none[kBytesPerLine];
    for (int c = 0; c < kBytesPerLine; ++c) {
        edges[c] = 0xFF;
        sides[c] = c % kBoxBytes == 0 ? 0x80 : c % kBoxBytes == kBoxBytes - 1 ? 0x01 : 0x00;
        none[c] = 0;
    }
    for (int plane = 0; plane < 4; ++plane) {
        const bool on = (kGridColour >> plane) & 1;
        for (int y = 0; y < kLines;) {
            const int inBox = y % kBoxHeight;
            const bool edge = inBox == 0 || inBox == kBoxHeight - 1;
            int lines = edge ? 1 : kBoxHeight - 1 - inBox;
            if (lines > kLines - y) lines = kLines - y;
            const uint8_t* pattern = !on ? none : edge ? edges : sides;
            sys::copyRowsToFar(MakeFar(kPlaneSegment[plane], uint16_t(kBytesPerLine * y)), kBytesPerLine, pattern, 0,
                               kBytesPerLine, uint16_t(lines));
            y += lines;
        }
    }
}

bool AllocateScreenCopy(ScreenCopy& copy) {
    bool complete = true;
    for (uint16_t& plane : copy.planes) {
        plane = rt::farAlloc(kPlaneBytes409);
        // The loop goes on after a failure so that each element holds a segment or 0 before
        // FreeScreenCopy reads it.
        if (plane == 0) complete = false;
    }
    if (!complete) FreeScreenCopy(copy);
    return complete;
}

void FreeScreenCopy(ScreenCopy& copy) {
    for (uint16_t& plane : copy.planes) {
        if (plane != 0) rt::farFree(plane);
        // With 0 stored here, a second call does not free the block again.
        plane = 0;
    }
}

void SaveScreen(const ScreenCopy& copy) {
    for (int i = 0; i < 4; ++i) sys::copyFar(MakeFar(copy.planes[i], 0), MakeFar(kPlaneSegment[i], 0), kPlaneBytes409);
}

void RestoreScreen(const ScreenCopy& copy, int planes) {
    for (int i = 0; i < planes; ++i) sys::copyFar(MakeFar(kPlaneSegment[i], 0), MakeFar(copy.planes[i], 0), kPlaneBytes409);
}
