// The cursor on the graphic screen: the built-in arrow, the screen saved
// under the picture, drawing through the graphic charger with clipping at
// every edge, the show/hide counter and the two-mask conversion.
#include "common/fourth_plane.h"
#include "driver/driver.h"
#include "driver/driver_data.h"
#include "driver/pc98_io.h"
#include "platform/resident_placement.h"
#include "platform/startup_only.h"

namespace nezmo {

namespace {

// The arrow: a white arrow with a black outline, mask byte pairs and the
// colour byte pairs that all four planes share.
NZ_STARTUP_DATA constexpr uint8_t kArrowMask[32] = {
    0x3F, 0xFF, 0x1F, 0xFF, 0x0F, 0xFF, 0x07, 0xFF, 0x03, 0xFF, 0x01, 0xFF, 0x00, 0xFF, 0x00, 0x7F,
    0x00, 0x3F, 0x00, 0x1F, 0x01, 0xFF, 0x10, 0xFF, 0x30, 0xFF, 0xF8, 0x7F, 0xF8, 0x7F, 0xFC, 0x7F,
};
NZ_STARTUP_DATA constexpr uint8_t kArrowColour[32] = {
    0x00, 0x00, 0x40, 0x00, 0x60, 0x00, 0x70, 0x00, 0x78, 0x00, 0x7C, 0x00, 0x7E, 0x00, 0x7F, 0x00,
    0x7F, 0x80, 0x7C, 0x00, 0x6C, 0x00, 0x46, 0x00, 0x06, 0x00, 0x03, 0x00, 0x03, 0x00, 0x00, 0x00,
};

constexpr uint16_t kFrameHotX = offsetof(CursorFrame, hotX);
constexpr uint16_t kFrameHotY = offsetof(CursorFrame, hotY);
constexpr uint16_t kFrameNext = offsetof(CursorFrame, next);
constexpr uint16_t kFrameColour = offsetof(CursorImage, colour);

void ClearFrame(CursorFrame& f) {
    uint8_t* b = reinterpret_cast<uint8_t*>(&f);
    for (unsigned i = 0; i < sizeof f; ++i) b[i] = 0;
}

// Copies one saved area between the screen and its buffers: `rows` rows of
// `width` bytes from byte column c0 and line top, skipping bytes off the screen.
void CopyArea(uint8_t* buffers, int stride, int c0, int top, int rows, int width, bool save, int planes) {
    int first = c0 < 0 ? -c0 : 0;
    int end = c0 + width > kBytesPerLine ? kBytesPerLine - c0 : width;
    int row0 = top < 0 ? -top : 0;
    int rowEnd = top + rows > kScreenLines ? kScreenLines - top : rows;
    if (first >= end || row0 >= rowEnd) return;
    const uint16_t n = uint16_t(end - first), count = uint16_t(rowEnd - row0);
    unsigned offset = unsigned(c0 + first + kBytesPerLine * (top + row0));
    uint8_t* entry = buffers + width * row0 + first;
    for (int p = 0; p < planes; ++p, entry += stride) {
        if (save)
            sys::copyRowsFromFar(entry, uint16_t(width), PlaneByte(p, offset), kBytesPerLine, n, count);
        else
            sys::copyRowsToFar(PlaneByte(p, offset), kBytesPerLine, entry, uint16_t(width), n, count);
    }
}

void CopyCursorArea(bool save) {
    DriverData& d = Data();
    int left = d.savedLeft;
    CopyArea(&d.cursorSave[0][0], kCursorSaveBytes, left / 8, d.savedTop, 16, 3, save, d.cursorPlanes);
}

void CopyLoupeArea(bool save) {
    DriverData& d = Data();
    CopyArea(&d.loupeSave[0][0], kLoupeSaveBytes, LoupeCornerX(d.savedCorner) / 8, LoupeCornerY(d.savedCorner), 56, 7, save,
             d.loupePlanes);
}

// Rows of a picture read at once when drawing it.
constexpr int kMaxGroupRows = 16;

// Draws `count` rows of a picture read ahead (see DrawCursorImage) from
// screen offset `offset` on.  The mask's and each plane's word are turned where
// they lie, and their bytes are then taken from there: that keeps them out of
// the processor's few registers.  Byte A lies at the row's offset, B after
// it, C after that (A and C share their tiles, the high bytes of the words);
// the ones left of column 0 or right of column 79 are not written.
[[gnu::always_inline]] inline void DrawGroup(uint16_t* q, uint16_t offset, uint16_t count, uint8_t turn, uint8_t keepA,
                                             bool showA, bool showB, bool showC) {
    for (uint16_t* const last = q + count; q != last; ++q, offset = uint16_t(offset + kBytesPerLine)) {
        q[0] = uint16_t(~q[0]);
#pragma GCC unroll 5
        for (int p = 0; p <= kPlaneCount; ++p) {
            const uint16_t w = q[p * kMaxGroupRows];
            q[p * kMaxGroupRows] = uint16_t(w >> turn | w << (16 - turn));
        }
        const uint8_t* b = reinterpret_cast<const uint8_t*>(q);
#pragma GCC unroll 4
        for (int p = 1; p <= kPlaneCount; ++p) sys::outp(kGrcgTile, b[2 * p * kMaxGroupRows + 1]);
        // C's bits are those of the high byte that are not A's.
        const uint8_t a = uint8_t(b[1] & keepA);
        if (showA) sys::poke8(PlaneByte(0, offset), a);
        if (showC) sys::poke8(PlaneByte(0, uint16_t(offset + 2)), uint8_t(b[1] ^ a));
        if (showB) {
#pragma GCC unroll 4
            for (int p = 1; p <= kPlaneCount; ++p) sys::outp(kGrcgTile, b[2 * p * kMaxGroupRows]);
            sys::poke8(PlaneByte(0, uint16_t(offset + 1)), b[0]);
        }
    }
}

}  // namespace

NZ_STARTUP_CODE void InitArrowFrame(CursorFrame& f) {
    ClearFrame(f);
    for (int i = 0; i < CursorImage::kPlaneBytes; ++i) {
        f.image.mask[i] = kArrowMask[i];
        for (int p = 0; p < 4; ++p) f.image.colour[p][i] = kArrowColour[i];
    }
    f.hotX = 0;
    f.hotY = -1;
}

NZ_STARTUP_CODE void InitShapes() {
    DriverData& d = Data();
    for (int i = 0; i < 32; ++i) {
        d.lastShape.masks[i] = kArrowMask[i];
        d.lastShape.masks[32 + i] = kArrowColour[i];
    }
    d.lastShape.hotX = -1;
    d.lastShape.hotY = 0;
    d.registeredShape = d.lastShape;
}

FarPtr ArrowFrameAddress() { return sys::farOf(&Data().arrowFrame); }
FarPtr ConvertedFrameAddress() { return sys::farOf(&Data().convertedFrame); }

// Small enough to fill the code window's rest in the resident image.
NZ_WINDOW_CODE int16_t FrameHotX(FarPtr frame) { return int16_t(sys::peek16(frame + kFrameHotX)); }
int16_t FrameHotY(FarPtr frame) { return int16_t(sys::peek16(frame + kFrameHotY)); }
int16_t FrameNext(FarPtr frame) { return int16_t(sys::peek16(frame + kFrameNext)); }

// The mouse interrupt body sets the busy flag while it runs.  Callers have
// interrupts off, so a body cannot be running while they wait: a flag that
// stays set was written by somebody else.  The wait is bounded, so such a
// flag cannot hang the machine, and the stale flag is cleared.
void WaitWhileBusy() {
    WorkArea& w = Work();
    for (uint16_t polls = 0; w.irqBusy != 0; ++polls) {
        if (polls == kBusyPollLimit) {
            w.irqBusy = 0;
            return;
        }
    }
}

void WaitIrqIdle() {
    sys::cli();
    WaitWhileBusy();
}

void SaveGrcg(GrcgSetting& s) { sys::copyFromFar(s.bytes, kBiosGrcgRecord, kGrcgRecordBytes); }

void RestoreGrcg(const GrcgSetting& s) {
    sys::outp(kGrcgMode, s.bytes[0]);
    for (int i = 1; i < kGrcgRecordBytes; ++i) sys::outp(kGrcgTile, s.bytes[i]);
}

void LoadTiles(uint8_t colour, uint8_t onBits, uint8_t offBits) { WriteTiles(TileBytes(colour, onBits, offBits)); }

int PixelColour(int x, int y) {
    if (x < 0 || x >= kScreenWidth || y < 0 || y >= kScreenLines) return 0;
    unsigned offset = unsigned(x / 8 + kBytesPerLine * y);
    uint8_t bit = uint8_t(0x80 >> (x % 8));
    int colour = 0;
    for (int p = 0; p < kPlaneCount; ++p)
        if (sys::peek8(PlaneByte(p, offset)) & bit) colour |= 1 << p;
    return colour;
}

void SaveUnder() {
    DriverData& d = Data();
    WorkArea& w = d.work;
    if (w.backgroundSaved == 1) return;
    FarPtr frame = w.currentFrame;
    d.savedLeft = int16_t(w.drawnX - FrameHotX(frame));
    d.savedTop = int16_t(w.drawnY - FrameHotY(frame));
    // On an 8-colour screen plane 3 cannot be read (nor is it drawn): it is
    // neither saved nor put back, so a switch to 16 colours before the
    // area goes back finds it as it was, not FFh.
    d.cursorPlanes = uint8_t(FourthPlaneMapped() ? kPlaneCount : kPlaneCount - 1);
    CopyCursorArea(true);
    if ((w.functionFlags & kFlagLoupe) && !d.loupeSaved) {
        d.loupePlanes = d.cursorPlanes;
        d.savedCorner = uint8_t(LoupeCorner(d.savedLeft, d.savedTop));
        CopyLoupeArea(true);
        d.loupeSaved = 1;
    }
    w.backgroundSaved = 1;
}

void RestoreUnder(bool keepLoupe) {
    DriverData& d = Data();
    if (d.work.backgroundSaved == 0) return;
    CopyCursorArea(false);
    // The loupe goes back if it was saved, even when it has been switched
    // off since, so that no picture of it stays behind.
    if (d.loupeSaved && !keepLoupe) {
        CopyLoupeArea(false);
        d.loupeSaved = 0;
    }
    d.work.backgroundSaved = 0;
}

void ForgetSavedArea() {
    Data().work.backgroundSaved = 0;
    Data().loupeSaved = 0;
}

bool ClearOfPlanes(FarPtr p, uint16_t n) {
    // The written bytes are A800h-BFFFh in one run, and E000h-E7FFh.
    static_assert(kPlaneSegment[0] == 0xA800 && kPlaneSegment[1] == 0xB000 && kPlaneSegment[2] == 0xB800 &&
                  kPlaneSegment[3] == 0xE000);
    if (p.off > 0x10000u - n) return false;
    uint32_t first = p.linear(), end = first + n;
    return (end <= 0xA8000u || first >= 0xC0000u) && (end <= 0xE0000u || first >= 0xE8000u);
}

int DrawCursorImage(int left, int top, FarPtr frame) {
    sys::outp(kGrcgMode, kGrcgReadModifyWrite);
    if (left < -15 || left > 639 || top < -15 || top > 399) return 1;
    if (Work().functionFlags & kFlagLoupe) DrawLoupe(left, top);

    // 16-bit arithmetic throughout: it is what the row loop costs a 386.
    const uint8_t s = uint8_t((left + 80) & 7);
    const uint8_t turn = uint8_t(s + 8);
    const uint8_t keepA = uint8_t(0xFF >> s);
    int16_t r = int16_t(top < 0 ? -top : 0);
    const int16_t lastRow = int16_t(top + 15 < kScreenLines ? 15 : kScreenLines - 1 - top);
    const int16_t column = int16_t(left >= 0 ? left / 8 : (left <= -9 ? -2 : -1));
    const bool showA = column >= 0;
    const bool showB = column + 1 >= 0 && column + 1 < kBytesPerLine;
    const bool showC = s != 0 && column + 2 >= 0 && column + 2 < kBytesPerLine;
    uint16_t offset = uint16_t(column + kBytesPerLine * (top + r));
    // The picture is read a group of rows ahead, the mask's and each
    // plane's words of them, unless drawing could change what is still to
    // be read.  Words are read low byte first: a row's left byte is the low
    // one, so rotating by s + 8 both swaps the bytes and shifts the row.
    const uint16_t groupRows = ClearOfPlanes(frame, sizeof(CursorImage)) ? kMaxGroupRows : 1;
    uint16_t rows[1 + kPlaneCount][kMaxGroupRows];
    static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "a word's high byte is its second");
    while (r <= lastRow) {
        // Unsigned and no more than groupRows, so the copies are known short.
        const uint16_t rowsLeft = uint16_t(lastRow - r + 1);
        const uint16_t count = rowsLeft < groupRows ? rowsLeft : groupRows;
        const uint16_t n = uint16_t(2 * count);
        FarPtr src = frame + uint16_t(2 * r);
        for (int p = 0; p <= kPlaneCount; ++p, src.off = uint16_t(src.off + CursorImage::kPlaneBytes))
            sys::copyFromFar(rows[p], src, n);
        // The whole picture on the screen is the common case: its rows are
        // drawn by a loop of their own that tests nothing.
        if (showA && showB && showC)
            DrawGroup(rows[0], offset, count, turn, keepA, true, true, true);
        else
            DrawGroup(rows[0], offset, count, turn, keepA, showA, showB, showC);
        offset = uint16_t(offset + kBytesPerLine * count);
        r = int16_t(r + count);
    }
    return 0;
}

int SetCursorVisible(int show) {
    DriverData& d = Data();
    WorkArea& w = d.work;
    sys::outp(kGrcgMode, kGrcgOff);
    GrcgSetting saved;
    SaveGrcg(saved);
    WaitWhileBusy();
    if (show == 1) {
        // A show while shown first puts back the old area, so that a picture
        // drawn at a moved pointer never leaves its old copy behind.
        if (w.showCount == 1) RestoreUnder();
        if (w.showCount < 1) w.showCount = int8_t(w.showCount + 1);
        if (w.showCount == 1) {
            w.drawnX = w.pointerX;
            w.drawnY = w.pointerY;
            SaveUnder();
            SampleLoupe(w.pointerX, w.pointerY);
            FarPtr frame = w.currentFrame;
            DrawCursorImage(w.pointerX - FrameHotX(frame), w.pointerY - FrameHotY(frame), frame);
        }
    } else {
        RestoreUnder();
        if (w.showCount > -128) w.showCount = int8_t(w.showCount - 1);
    }
    RestoreGrcg(saved);
    return 0;
}

void ImageFromMasks(const uint8_t masks[kStandardShapeBytes], int16_t hotX, int16_t hotY) {
    CursorFrame& f = Data().convertedFrame;
    ClearFrame(f);
    for (int j = 0; j < 16; ++j) {
        for (int k = 0; k < 2; ++k) {
            uint8_t screen = masks[2 * j + 1 - k];
            uint8_t cursor = masks[32 + 2 * j + 1 - k];
            f.image.mask[2 * j + k] = uint8_t(screen & ~cursor);
            for (int p = 0; p < 4; ++p) f.image.colour[p][2 * j + k] = cursor;
        }
    }
    f.hotX = hotX;
    f.hotY = hotY;
}

}  // namespace nezmo
