// The loupe: the 7x7 pixels around the pointer, eight times enlarged, in
// the screen corner diagonally opposite the cursor picture.
#include "driver/driver.h"
#include "driver/driver_data.h"
#include "driver/pc98_io.h"
#include "platform/resident_placement.h"

namespace nezmo {

namespace {

constexpr int16_t kCornerX[4] = {576, 8, 576, 8};
constexpr int16_t kCornerY[4] = {336, 336, 8, 8};
constexpr int kCells = kLoupeCells;
constexpr int kCellPixels = 8;

constexpr int kLoupePixels = kCells * kCellPixels;

}  // namespace

int LoupeCorner(int left, int top) { return (left > 320 ? 1 : 0) + (top > 200 ? 2 : 0); }
int LoupeCornerX(int corner) { return kCornerX[corner & 3]; }
int LoupeCornerY(int corner) { return kCornerY[corner & 3]; }

// A sampled line's plane bytes as a word, plane 0's in the low byte, and
// back.
uint32_t LineWord(const uint8_t (&line)[4]) {
    uint32_t w;
    __builtin_memcpy(&w, line, sizeof w);
    return w;
}
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "a word's low byte is its first");

// Only the loupe shows the samples; it is sampled again whenever it is
// switched on, since that goes through a hide and a show.  Each line of
// seven pixels lies in at most two bytes of each plane, read once and
// shifted so that the line's first pixel is the top bit of the plane's
// byte; bytes off the screen are read as 0, so pixels there count as
// colour 0.
void SampleLoupe(int x, int y) {
    DriverData& d = Data();
    if (!(d.work.functionFlags & kFlagLoupe)) return;
    const int first = x - 3;
    const int c0 = first >= 0 ? first / 8 : -((7 - first) / 8);
    const uint8_t shift = uint8_t(first - 8 * c0);
    const bool left = c0 >= 0 && c0 < kBytesPerLine;
    const bool right = c0 + 1 >= 0 && c0 + 1 < kBytesPerLine;
    int line = y - 3;
    uint16_t offset = uint16_t(c0 + kBytesPerLine * line);
    for (int j = 0; j < kCells; ++j, ++line, offset = uint16_t(offset + kBytesPerLine)) {
        uint32_t planes = 0;
        if (line >= 0 && line < kScreenLines) {
#pragma GCC unroll 4
            for (int p = 0; p < kPlaneCount; ++p) {
                uint16_t w = left ? uint16_t(sys::peek8(PlaneByte(p, offset)) << 8) : 0;
                if (right) w = uint16_t(w | sys::peek8(PlaneByte(p, uint16_t(offset + 1))));
                planes |= uint32_t(uint8_t(uint16_t(w << shift) >> 8)) << (8 * p);
            }
        }
        __builtin_memcpy(d.loupeLines[j], &planes, sizeof planes);
    }
}

uint8_t LoupeSample(int i, int j) { return GatherColour(LineWord(Data().loupeLines[j]) >> (7 - i)); }

// Every cell is a black line, six lines of its colour between black border
// pixels and a black line; the centre cell is drawn again framed in white.
// All black lines go first under one tile load, a row of cells at a time,
// then each cell's colour, column by column: the tiles are the cell's
// pixel bit of each plane's line byte, turned into 7Eh.
void DrawLoupe(int left, int top) {
    DriverData& d = Data();
    int corner = LoupeCorner(left, top);
    const uint16_t topLeft = uint16_t(kCornerX[corner] / 8 + kBytesPerLine * kCornerY[corner]);
    constexpr uint16_t kCellRows = kBytesPerLine * kCellPixels;
    LoadTiles(0, 0x00, 0x00);
    for (uint16_t at = topLeft; at != uint16_t(topLeft + kCells * kCellRows); at = uint16_t(at + kCellRows)) {
        sys::fillFar(PlaneByte(0, at), 0xFF, kCells);
        sys::fillFar(PlaneByte(0, uint16_t(at + kBytesPerLine * (kCellPixels - 1))), 0xFF, kCells);
    }
    uint32_t tiles;
    for (int i = 0; i < kCells; ++i) {
        uint16_t at = uint16_t(topLeft + i + kBytesPerLine);
        const uint8_t turn = uint8_t(7 - i);
        for (int j = 0; j < kCells; ++j, at = uint16_t(at + kCellRows)) {
            tiles = (LineWord(d.loupeLines[j]) >> turn & 0x01010101u) * 0x7Eu;
            sys::outpBytes(kGrcgTile, &tiles, sizeof tiles);
#pragma GCC unroll 6
            for (int l = 0; l < kCellPixels - 2; ++l) sys::poke8(PlaneByte(0, uint16_t(at + kBytesPerLine * l)), 0xFF);
        }
    }
    const uint16_t centre = uint16_t(topLeft + 3 + 3 * kCellRows);
    LoadTiles(0, 0xFF, 0xFF);
    sys::poke8(PlaneByte(0, centre), 0xFF);
    sys::poke8(PlaneByte(0, uint16_t(centre + kBytesPerLine * (kCellPixels - 1))), 0xFF);
    LoadTiles(LoupeSample(3, 3), 0xFF, 0x81);
    for (int l = 1; l < kCellPixels - 1; ++l) sys::poke8(PlaneByte(0, uint16_t(centre + kBytesPerLine * l)), 0xFF);
}

bool LoupeStays(int newLeft, int newTop, int x, int y) {
    DriverData& d = Data();
    if (!d.loupeSaved || !(d.work.functionFlags & kFlagLoupe)) return false;
    int corner = LoupeCorner(newLeft, newTop);
    if (corner != d.savedCorner) return false;
    int cx = kCornerX[corner], cy = kCornerY[corner];
    bool apartX = x + 3 < cx || x - 3 >= cx + kLoupePixels;
    bool apartY = y + 3 < cy || y - 3 >= cy + kLoupePixels;
    return apartX || apartY;
}
// Small enough to fill the runtime's near area's rest in the resident image.
// Marked after its body: g++ then compiles the body as it does unmarked
// functions; marked ahead, it weighs it otherwise and makes it 13 bytes
// longer, more than the area has left.
NZ_NEAR_AREA_CODE bool LoupeStays(int newLeft, int newTop, int x, int y);

}  // namespace nezmo
