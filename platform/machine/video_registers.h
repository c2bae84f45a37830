// The display's mode register (second mode flip-flop), page registers and
// palette: plain latches with no timing.
//
// Mode register 2 (written as 0000 xxxv: flip-flop xxx takes value v):
//   0000 000v   v = 16-colour mode (0: 8 colours, the power-on state)
//   1000 001v   v = text controller at the faster clock
//   1000 010v   v = graphic controller at 5 MHz (0: 2.5 MHz)
// Pages: bit 0 of the shown and of the written page.
// Palette, 16-colour mode: index (0-15), then green, red, blue, 4 bits each.
// Palette, 8-colour mode: the four ports are packed registers of two
// colours each, 3 bits (green, red, blue) per colour:
//   port  -xxx ----   ---- -xxx
//   A8h   colour 3    colour 7
//   AAh   colour 1    colour 5
//   ACh   colour 2    colour 6
//   AEh   colour 0    colour 4
// Both palettes are kept; the mode says which one the screen goes through
// and which one the ports reach.
//
// Not modelled: the other mode flip-flops (writes say so).
#pragma once

#include <cstdint>

#include "platform/machine/power_on.h"

namespace pc98 {

struct PaletteEntry {
    uint8_t green = 0, red = 0, blue = 0;
    bool operator==(const PaletteEntry&) const = default;
};

class VideoRegisters {
public:
    // Mode register 2's flip-flops, written with the value in bit 0.
    static constexpr uint8_t kSixteenColours = 0x00;
    static constexpr uint8_t kTextFastClock = 0x82;
    static constexpr uint8_t kGraphicFiveMHz = 0x84;
    struct State {
        bool sixteenColours = false;
        bool textFastClock = false;
        bool graphicFiveMHz = false;
        uint8_t shownPage = 0;
        uint8_t writtenPage = 0;
        uint8_t paletteIndex = 0;
        PaletteEntry palette[16];
        uint8_t digital[4] = {power_on::kDigitalPalette[0], power_on::kDigitalPalette[1],
                              power_on::kDigitalPalette[2], power_on::kDigitalPalette[3]};  // A8h, AAh, ACh, AEh
        bool operator==(const State&) const = default;
    };

    VideoRegisters() { reset(); }
    // Standard 16 colours: bit 0 blue, bit 1 red, bit 2 green; 1-7 at level
    // Ah, 8 a dark grey 7h, 9-15 at full level Fh.  The packed palette as
    // the identity.
    void reset();

    // False for a value the model does not carry out.
    bool writeMode(uint8_t v);
    void writeShownPage(uint8_t v) { s_.shownPage = uint8_t(v & 1); }
    void writeWrittenPage(uint8_t v) { s_.writtenPage = uint8_t(v & 1); }
    // component: 0 index (A8h), 1 green (AAh), 2 red (ACh), 3 blue (AEh) in
    // 16-colour mode; the packed register of that port in 8-colour mode.
    void writePalette(int component, uint8_t v);
    uint8_t readPalette(int component) const;

    // Colour 0-7's 3-bit value (bit 2 green, bit 1 red, bit 0 blue) in the
    // packed palette.
    uint8_t digitalColour(int colour) const;

    const State& state() const { return s_; }

private:
    State s_;
};

}  // namespace pc98
