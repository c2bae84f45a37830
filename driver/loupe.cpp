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

void FillLine(int column, int line) {
    sys::poke8(PlaneByte(0, unsigned(column + kBytesPerLine * line)), 0xFF);
}

// One cell: a black line, six lines of the colour between black border
// pixels, a black line.
void DrawCell(int column, int top, uint8_t colour) {
    LoadTiles(0, 0x00, 0x00);
    FillLine(column, top);
    LoadTiles(colour, 0x7E, 0x00);
    for (int l = 1; l < kCellPixels - 1; ++l) FillLine(column, top + l);
    LoadTiles(0, 0x00, 0x00);
    FillLine(column, top + kCellPixels - 1);
}

// The centre cell again, framed in white.
void DrawCentreCell(int column, int top, uint8_t colour) {
    LoadTiles(0, 0xFF, 0xFF);
    FillLine(column, top);
    LoadTiles(colour, 0xFF, 0x81);
    for (int l = 1; l < kCellPixels - 1; ++l) FillLine(column, top + l);
    LoadTiles(0, 0xFF, 0xFF);
    FillLine(column, top + kCellPixels - 1);
}

}  // namespace

int LoupeCorner(int left, int top) { return (left > 320 ? 1 : 0) + (top > 200 ? 2 : 0); }
int LoupeCornerX(int corner) { return kCornerX[corner & 3]; }
int LoupeCornerY(int corner) { return kCornerY[corner & 3]; }

void SampleLoupe(int x, int y) {
    DriverData& d = Data();
    for (int i = 0; i < kCells; ++i)
        for (int j = 0; j < kCells; ++j) d.loupeSamples[kCells * i + j] = uint8_t(PixelColour(x + i - 3, y + j - 3));
}

void DrawLoupe(int left, int top) {
    DriverData& d = Data();
    int corner = LoupeCorner(left, top);
    int column = kCornerX[corner] / 8;
    int cy = kCornerY[corner];
    for (int i = 0; i < kCells; ++i)
        for (int j = 0; j < kCells; ++j) DrawCell(column + i, cy + kCellPixels * j, d.loupeSamples[kCells * i + j]);
    DrawCentreCell(column + 3, cy + 3 * kCellPixels, d.loupeSamples[3 * kCells + 3]);
}

}  // namespace nezmo
