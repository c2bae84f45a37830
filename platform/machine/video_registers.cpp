/*
 * Latches mode flags and palette values from port writes, with the 16-colour flag set by writeMode
 * steering both writePalette and readPalette, and the palette index choosing the entry they reach
 * in that mode.
 */
#include "platform/machine/video_registers.h"

namespace pc98 {

namespace {

// Which packed register holds a colour: colours n and n + 4 share one, n in
// its upper bits.
constexpr int kDigitalRegister[4] = {3, 1, 2, 0};  // colour n (0-3) -> register index

}  // namespace

void VideoRegisters::reset() {
    // The fresh State already holds the packed palette; the loop fills the other.
    s_ = State{};
    for (int i = 0; i < 16; ++i) {
        uint8_t level = i == 8 ? 0x7 : (i < 8 ? 0xA : 0xF);
        // Colour 8 would have no bits set and come out black, so it borrows white's bits at level
        // 7.
        uint8_t colour = uint8_t(i == 8 ? 7 : (i & 7));
        s_.palette[i].blue = (colour & 1) ? level : 0;
        s_.palette[i].red = (colour & 2) ? level : 0;
        s_.palette[i].green = (colour & 4) ? level : 0;
    }
}

bool VideoRegisters::writeMode(uint8_t v) {
    bool on = (v & 1) != 0;
    switch (v & 0xFE) {
        case kSixteenColours: s_.sixteenColours = on; return true;
        case kTextFastClock: s_.textFastClock = on; return true;
        case kGraphicFiveMHz: s_.graphicFiveMHz = on; return true;
        default: return false;
    }
}

void VideoRegisters::writePalette(int component, uint8_t v) {
    if (!s_.sixteenColours) {
        // Bits 3 and 7 belong to neither colour and read back as 0.
        s_.digital[component & 3] = uint8_t(v & 0x77);
        return;
    }
    PaletteEntry& e = s_.palette[s_.paletteIndex];
    switch (component) {
        case 0: s_.paletteIndex = uint8_t(v & 0x0F); break;
        case 1: e.green = uint8_t(v & 0x0F); break;
        case 2: e.red = uint8_t(v & 0x0F); break;
        default: e.blue = uint8_t(v & 0x0F); break;
    }
}

uint8_t VideoRegisters::readPalette(int component) const {
    if (!s_.sixteenColours) return s_.digital[component & 3];
    const PaletteEntry& e = s_.palette[s_.paletteIndex];
    switch (component) {
        case 0: return s_.paletteIndex;
        case 1: return e.green;
        case 2: return e.red;
        default: return e.blue;
    }
}

uint8_t VideoRegisters::digitalColour(int colour) const {
    const uint8_t packed = s_.digital[kDigitalRegister[colour & 3]];
    // Colours 4-7 sit in the low bits: with 26h in register 2, colour 6 gives 6 and colour 2 gives
    // 2.
    return uint8_t((colour & 4 ? packed : packed >> 4) & 7);
}

}  // namespace pc98
