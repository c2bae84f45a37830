#include "host/image/screen.h"

#include <array>

namespace host {
namespace {

constexpr int kWidth = 640;
constexpr int kBytesPerLine = kWidth / 8;
constexpr int kPlaneBytes = 0x8000;

// A plane byte's eight bits spread out to one nibble per pixel, the leftmost
// pixel in the top nibble: the four planes then combine with shifts and ORs
// into eight colour numbers at once.  The window captures the screen on
// every frame, so this loop is what an idle window costs.
constexpr std::array<uint32_t, 256> MakeSpread() {
    std::array<uint32_t, 256> t{};
    for (int b = 0; b < 256; ++b)
        for (int i = 0; i < 8; ++i)
            if (b & (0x80 >> i)) t[size_t(b)] |= 1u << (28 - 4 * i);
    return t;
}
constexpr std::array<uint32_t, 256> kSpread = MakeSpread();

}  // namespace

int ShownLines(const pc98::Machine& machine) {
    int lines = machine.displayLines();
    if (lines <= 0) return 400;
    return lines > kPlaneBytes / kBytesPerLine ? kPlaneBytes / kBytesPerLine : lines;
}

Rgba PaletteColour(const pc98::Machine& machine, int index) {
    if (!machine.sixteenColourMode()) {
        // The 8-colour palette: each component on or off, at full intensity.
        const uint8_t grb = machine.digitalColour(index & 7);
        return Rgba{uint8_t(grb & 2 ? 255 : 0), uint8_t(grb & 4 ? 255 : 0), uint8_t(grb & 1 ? 255 : 0), 255};
    }
    return SixteenColourEntry(machine, index);
}

Rgba SixteenColourEntry(const pc98::Machine& machine, int index) {
    uint8_t g = 0, r = 0, b = 0;
    machine.paletteEntry(index, g, r, b);
    return Rgba{uint8_t((r & 15) * 17), uint8_t((g & 15) * 17), uint8_t((b & 15) * 17), 255};
}

Image CaptureGraphicScreen(const pc98::Machine& machine) {
    const int lines = ShownLines(machine);
    Image image(kWidth, lines, Rgba{0, 0, 0, 255});
    if (!machine.graphicDisplayOn()) return image;

    Rgba colours[16];
    for (int i = 0; i < 16; ++i) colours[i] = PaletteColour(machine, i);
    // In 8-colour mode the screen is planes 0-2 through the 8-colour palette.
    const bool fourth = machine.sixteenColourMode();
    const uint8_t* p0 = machine.plane(0);
    const uint8_t* p1 = machine.plane(1);
    const uint8_t* p2 = machine.plane(2);
    const uint8_t* p3 = fourth ? machine.plane(3) : nullptr;

    Rgba* out = image.pixels.data();
    for (int offset = 0; offset < lines * kBytesPerLine; ++offset) {
        uint32_t nibbles = kSpread[p0[offset]] | kSpread[p1[offset]] << 1 |
                           kSpread[p2[offset]] << 2;
        if (p3) nibbles |= kSpread[p3[offset]] << 3;
        for (int i = 0; i < 8; ++i) *out++ = colours[(nibbles >> (28 - 4 * i)) & 15];
    }
    return image;
}

}  // namespace host
