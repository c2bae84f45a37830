// The loupe: the 7x7 pixels around the pointer, eight times enlarged, in
// the screen corner diagonally opposite the cursor picture.
#include "driver/driver.h"
#include "driver/driver_data.h"
#include "driver/pc98_io.h"

namespace nezmo {

namespace {

constexpr int16_t kCornerX[4] = {576, 8, 576, 8};
constexpr int16_t kCornerY[4] = {336, 336, 8, 8};
constexpr int kCells = 7;
constexpr int kCellPixels = 8;

constexpr int kLoupePixels = kCells * kCellPixels;

void FillLine(int column, int line) {
    sys::poke8(PlaneByte(0, unsigned(column + kBytesPerLine * line)), 0xFF);
}

// The same for the seven bytes of a line across the whole loupe.
void FillLoupeLine(int column, int line) {
    sys::fillFar(PlaneByte(0, unsigned(column + kBytesPerLine * line)), 0xFF, kCells);
}

}  // namespace

int LoupeCorner(int left, int top) { return (left > 320 ? 1 : 0) + (top > 200 ? 2 : 0); }
int LoupeCornerX(int corner) { return kCornerX[corner & 3]; }
int LoupeCornerY(int corner) { return kCornerY[corner & 3]; }

// Only the loupe shows the samples; it is sampled again whenever it is
// switched on, since that goes through a hide and a show.  Each line of
// seven pixels lies in at most two bytes of each plane, read once; pixels
// off the screen count as colour 0.
void SampleLoupe(int x, int y) {
    DriverData& d = Data();
    if (!(d.work.functionFlags & kFlagLoupe)) return;
    int first = x - 3;
    int c0 = first >= 0 ? first / 8 : -((7 - first) / 8);
    for (int j = 0; j < kCells; ++j) {
        int line = y + j - 3;
        uint8_t bytes[2][kPlaneCount] = {};
        bool onScreen = line >= 0 && line < kScreenLines;
        for (int k = 0; k < 2 && onScreen; ++k) {
            int c = c0 + k;
            if (c < 0 || c >= kBytesPerLine) continue;
#pragma GCC unroll 4
            for (int p = 0; p < kPlaneCount; ++p)
                bytes[k][p] = sys::peek8(PlaneByte(p, unsigned(c + kBytesPerLine * line)));
        }
        for (int i = 0; i < kCells; ++i) {
            int px = first + i;
            uint8_t colour = 0;
            if (onScreen && px >= 0 && px < kScreenWidth) {
                int k = px / 8 - c0;
                uint8_t bit = uint8_t(0x80 >> (px % 8));
                for (int p = 0; p < kPlaneCount; ++p)
                    if (bytes[k][p] & bit) colour = uint8_t(colour | (1 << p));
            }
            d.loupeSamples[kCells * i + j] = colour;
        }
    }
}

// Every cell is a black line, six lines of its colour between black border
// pixels and a black line; the centre cell is drawn again framed in white.
// All black lines go first under one tile load, a row of cells at a time,
// then each cell's colour.
void DrawLoupe(int left, int top) {
    DriverData& d = Data();
    int corner = LoupeCorner(left, top);
    int column = kCornerX[corner] / 8;
    int cy = kCornerY[corner];
    LoadTiles(0, 0x00, 0x00);
    for (int j = 0; j < kCells; ++j) {
        FillLoupeLine(column, cy + kCellPixels * j);
        FillLoupeLine(column, cy + kCellPixels * j + kCellPixels - 1);
    }
    for (int i = 0; i < kCells; ++i)
        for (int j = 0; j < kCells; ++j) {
            LoadTiles(d.loupeSamples[kCells * i + j], 0x7E, 0x00);
#pragma GCC unroll 6
            for (int l = 1; l < kCellPixels - 1; ++l) FillLine(column + i, cy + kCellPixels * j + l);
        }
    int centreTop = cy + 3 * kCellPixels;
    LoadTiles(0, 0xFF, 0xFF);
    FillLine(column + 3, centreTop);
    FillLine(column + 3, centreTop + kCellPixels - 1);
    LoadTiles(d.loupeSamples[3 * kCells + 3], 0xFF, 0x81);
    for (int l = 1; l < kCellPixels - 1; ++l) FillLine(column + 3, centreTop + l);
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

}  // namespace nezmo
