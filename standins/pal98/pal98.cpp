// A resident palette keeper standing in for another maker's program: it keeps
// the 16-colour palette in a DOS memory block of its own that starts with its
// signature, programs the palette from it and stays resident.
#include "platform/api.h"
#include "platform/program_image.h"
#include "rt/rt.h"

namespace {

constexpr uint16_t kTableParagraphs = 4;        // 16 header bytes + 16 x 3 levels
constexpr uint16_t kBrightnessOffset = 10;
constexpr uint16_t kEntriesOffset = 16;
constexpr uint8_t kBrightness = 100;
constexpr char kSignature[10] = "pal98 grb";

// The usual 16 colours as (green, red, blue): bit 0 of the index blue, bit 1
// red, bit 2 green, bit 3 bright.
void DefaultEntry(int i, uint8_t level[3]) {
    uint8_t on = (i & 8) != 0 ? 15 : 7;
    if (i == 8) {
        level[0] = level[1] = level[2] = 4;
        return;
    }
    level[0] = (i & 4) != 0 ? on : 0;
    level[1] = (i & 2) != 0 ? on : 0;
    level[2] = (i & 1) != 0 ? on : 0;
}

void SetPaletteEntry(uint8_t index, const uint8_t level[3]) {
    sys::outp(0xA8, index);
    sys::outp(0xAC, uint8_t(level[1] * kBrightness / 100));
    sys::outp(0xAA, uint8_t(level[0] * kBrightness / 100));
    sys::outp(0xAE, uint8_t(level[2] * kBrightness / 100));
}

int Pal98Main(int argc, char** argv) {
    rt::printf("pal98 palette keeper (stand-in)\n");
    if (argc > 1) {
        rt::printf("usage: pal98   (installs; takes no arguments)\n");
        return 1;
    }
    Regs r;
    r.ax = 0x4800;
    r.bx = kTableParagraphs;
    if (rt::dos(r)) {
        rt::printf("not enough memory for the palette table\n");
        return 1;
    }
    uint16_t table = r.ax;
    sys::fillFar(MakeFar(table, 0), 0, kTableParagraphs * 16u);
    sys::copyToFar(MakeFar(table, 0), kSignature, sizeof kSignature);
    sys::poke8(MakeFar(table, kBrightnessOffset), kBrightness);
    // 16 colours, where the palette ports reach the 16-colour palette.
    sys::outp(0x6A, 0x01);
    for (int i = 0; i < 16; ++i) {
        uint8_t level[3];
        DefaultEntry(i, level);
        sys::copyToFar(MakeFar(table, uint16_t(kEntriesOffset + 3 * i)), level, 3);
        SetPaletteEntry(uint8_t(i), level);
    }
    rt::printf("palette table at %04X:0000, resident.\n", table);
    rt::KeepResident(0, sys::residentParagraphs());
    return 0;
}

void Pal98Start() { rt::Start(Pal98Main); }

}  // namespace

extern const pc98::ProgramImage kPal98Program = {"PAL98", Pal98Start, 16};
