// The display's mode register (second mode flip-flop), page registers and
// palette: plain latches with no timing.
//
// Mode register 2 (written as 0000 xxxv: flip-flop xxx takes value v):
//   0000 000v   v = 16-colour mode (0: 8 colours)
//   1000 001v   v = text controller at the faster clock
//   1000 010v   v = graphic controller at 5 MHz (0: 2.5 MHz)
// Pages: bit 0 of the shown and of the written page.
// Palette, 16-colour mode: index (0-15), then green, red, blue, 4 bits each.
//
// Not modelled: the other mode flip-flops (writes say so) and the packed
// 8-colour palette (writes to the palette ports in 8-colour mode say so).
// Only page 0 of the planes exists: the written-page register is stored but
// every plane access reaches page 0.
#pragma once

#include <cstdint>

namespace pc98 {

struct PaletteEntry {
    uint8_t green = 0, red = 0, blue = 0;
    bool operator==(const PaletteEntry&) const = default;
};

class VideoRegisters {
public:
    struct State {
        bool sixteenColours = false;
        bool textFastClock = false;
        bool graphicFiveMHz = false;
        uint8_t shownPage = 0;
        uint8_t writtenPage = 0;
        uint8_t paletteIndex = 0;
        PaletteEntry palette[16];
        bool operator==(const State&) const = default;
    };

    VideoRegisters() { reset(); }
    // Standard 16 colours: bit 0 blue, bit 1 red, bit 2 green; 1-7 at level
    // Ah, 8 a dark grey 7h, 9-15 at full level Fh.
    void reset();

    // False for a value the model does not carry out.
    bool writeMode(uint8_t v);
    void writeShownPage(uint8_t v) { s_.shownPage = uint8_t(v & 1); }
    void writeWrittenPage(uint8_t v) { s_.writtenPage = uint8_t(v & 1); }
    // component: 0 index, 1 green, 2 red, 3 blue.
    bool writePalette(int component, uint8_t v);
    uint8_t readPalette(int component) const;

    const State& state() const { return s_; }

private:
    State s_;
};

}  // namespace pc98
