// The 409-line display: the display controller switched between its 400-
// and 409-line settings, and the status line in the nine lines below the
// picture (date and time, pointer position, switches, shift keys, the colour
// under the pointer), drawn from the two blocks the utility gives the driver.
#include "common/gdc_sync.h"
#include "driver/driver.h"
#include "driver/driver_data.h"
#include "driver/pc98_io.h"

namespace nezmo {

namespace {

constexpr int kStatusLine = 401;
constexpr int kGlyphBytes = 28;
constexpr int kGlyphLines = 7;
constexpr int kPositionXColumn = 26;
constexpr int kPositionYColumn = 30;

void ApplyTable(const u16le* table) {
    DriverData& d = Data();
    uint16_t values[kSyncParameterCount];
    for (int i = 0; i < kSyncParameterCount; ++i) {
        d.syncCopy[i] = table[i];
        values[i] = d.syncCopy[i];
    }
    SelectSlowGdcClock();
    ApplySyncTable(values);
}

void WriteStatusByte(int column, int line, uint8_t v) {
    sys::poke8(PlaneByte(0, unsigned(column + kBytesPerLine * line)), v);
}

uint8_t Indicator(unsigned bit) { return Work().indicatorColours[bit ? 1 : 0]; }

// A negative value shows its magnitude; a value wider than `count` digits
// shows its last digits.  Callers have found Line409Ready.  The font's
// glyphs are read at once unless the font lies where they are drawn; then
// byte by byte, row by row.
void DrawNumber(int column, int line, int value, int count) {
    unsigned rest = unsigned(value < 0 ? -value : value) & 0xFFFF;
    uint8_t digits[5];
    for (int i = count - 1; i >= 0; --i, rest /= 10) digits[i] = uint8_t(rest % 10);
    const FarPtr font = Work().fontBuffer.get();
    const bool ahead = ClearOfPlanes(font, kGlyphBytes * 10);
    uint16_t offset = uint16_t(column + kBytesPerLine * line);
    for (int i = 0; i < count; ++i, ++offset) {
        const FarPtr glyph = font + uint16_t(digits[i] * kGlyphBytes);
        if (ahead) {
            uint8_t bytes[kGlyphBytes];
            sys::copyFromFar(bytes, glyph, kGlyphBytes);
#pragma GCC unroll 4
            for (int p = 0; p < kPlaneCount; ++p)
                sys::copyRowsToFar(PlaneByte(p, offset), kBytesPerLine, bytes + kGlyphLines * p, 1, 1, kGlyphLines);
            continue;
        }
        for (int r = 0; r < kGlyphLines; ++r)
            for (int p = 0; p < kPlaneCount; ++p)
                sys::poke8(PlaneByte(p, unsigned(offset + kBytesPerLine * r)), sys::peek8(glyph + uint16_t(kGlyphLines * p + r)));
    }
}

}  // namespace

// The mode needs both blocks: without them nothing is switched or drawn.
bool Line409Ready() {
    WorkArea& w = Work();
    return w.line409Blocks != 0 && !w.fontBuffer.get().isNull() && !w.lineBuffer.get().isNull();
}

bool EnterLine409() {
    if (!Line409Ready()) return false;
    WorkArea& w = Work();
    ApplyTable(w.sync409);
    FarPtr source = w.lineBuffer;
    for (int p = 0; p < kPlaneCount; ++p)
        sys::copyFar(PlaneByte(p, kStatusAreaOffset), source + uint16_t(p * kStatusPlaneBytes), kStatusPlaneBytes);
    return true;
}

void LeaveLine409() {
    ApplyTable(Work().sync400);
    for (int p = 0; p < kPlaneCount; ++p) sys::fillFar(PlaneByte(p, kStatusAreaOffset), 0, kStatusPlaneBytes);
}

void EnterLine409WithPosition() {
    WorkArea& w = Work();
    if (!EnterLine409()) return;
    w.line409Active = 1;
    DrawNumber(kPositionXColumn, kStatusLine, w.pointerX, 3);
    DrawNumber(kPositionYColumn, kStatusLine, w.pointerY, 3);
}

void SwitchLine409(bool enter) {
    GrcgSetting saved;
    SaveGrcg(saved);
    sys::outp(kGrcgMode, kGrcgOff);
    if (enter) {
        EnterLine409WithPosition();
    } else {
        LeaveLine409();
        Work().line409Active = 0;
    }
    RestoreGrcg(saved);
}

void DrawFlagBar(int column, int line, uint8_t colour, int position) {
    LoadTiles(colour, 0xFF, 0x00);
    for (int l = line; l < line + kGlyphLines; ++l) {
        switch (position) {
        case 0: WriteStatusByte(column, l, 0x78); break;
        case 1: WriteStatusByte(column, l, 0x01); WriteStatusByte(column + 1, l, 0xE0); break;
        case 2: WriteStatusByte(column + 1, l, 0x07); WriteStatusByte(column + 2, l, 0x80); break;
        default: WriteStatusByte(column + 2, l, 0x1E); break;
        }
    }
}

void DrawColourBox(int column, int line, uint8_t colour) {
    LoadTiles(colour, 0xFF, 0x00);
    for (int l = line; l < line + kGlyphLines; ++l) WriteStatusByte(column, l, 0xFF);
}

void UpdateStatusLine(int x, int y) {
    if (!Line409Ready()) return;
    WorkArea& w = Work();
    sys::outp(kGrcgMode, kGrcgOff);
    DrawNumber(kPositionXColumn, kStatusLine, x, 3);
    DrawNumber(kPositionYColumn, kStatusLine, y, 3);
    if (w.clockFresh != 1) return;
    w.clockFresh = 0;

    sys::outp(kGrcgMode, kGrcgReadModifyWrite);
    uint16_t flags = w.functionFlags;
    for (int k = 0; k < 4; ++k) DrawFlagBar(34, kStatusLine, Indicator(flags & (1u << k)), k);
    for (int k = 0; k < 4; ++k) DrawFlagBar(37, kStatusLine, Indicator(flags & (1u << (4 + k))), k);
    uint8_t shift = sys::peek8(kBiosShiftState);
    for (int k = 0; k < 5; ++k) DrawColourBox(74 + k, kStatusLine, Indicator(shift & (1u << k)));

    sys::outp(kGrcgMode, kGrcgOff);
    // Years of the century below 80 are this century's, as the calendar counts them.
    int year = w.clockYear + (w.clockYear < 80 ? 2000 : 1900);
    DrawNumber(2, kStatusLine, year, 4);
    const uint8_t parts[5] = {w.clockMonth, w.clockDay, w.clockHour, w.clockMinute, w.clockSecond};
    for (int i = 0; i < 5; ++i) DrawNumber(7 + 3 * i, kStatusLine, parts[i], 2);
}

}  // namespace nezmo
