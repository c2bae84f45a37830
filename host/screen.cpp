/*
 * Converts the machine's bit planes into an RGBA image 640 pixels wide. ShownLines sets the height
 * and also keeps the plane reads in bounds.
 */
#include "host/screen.h"

namespace host {
namespace {

constexpr int kWidth = 640;
constexpr int kBytesPerLine = kWidth / 8;
constexpr int kPlaneBytes = 0x8000;

}  // namespace

int ShownLines(const pc98::Machine& machine) {
    int lines = machine.displayLines();
    if (lines <= 0) return 400;
    // A plane of 32768 bytes holds 409 whole lines of 80 bytes, so a larger count is cut to 409.
    return lines > kPlaneBytes / kBytesPerLine ? kPlaneBytes / kBytesPerLine : lines;
}

Rgba PaletteColour(const pc98::Machine& machine, int index) {
    uint8_t g = 0, r = 0, b = 0;
    machine.paletteEntry(index, g, r, b);
    // Multiplying by 17 stretches a 4-bit level over the full byte: 8 gives 136, 15 gives 255.
    return Rgba{uint8_t((r & 15) * 17), uint8_t((g & 15) * 17), uint8_t((b & 15) * 17), 255};
}

Image CaptureGraphicScreen(const pc98::Machine& machine) {
    const int lines = ShownLines(machine);
    Image image(kWidth, lines, Rgba{0, 0, 0, 255});
    if (!machine.graphicDisplayOn()) return image;

    Rgba colours[16];
    for (int i = 0; i < 16; ++i) colours[i] = PaletteColour(machine, i);
    // The fourth plane exists only in 16-colour mode.
    const int planes = machine.sixteenColourMode() ? 4 : 3;
    const uint8_t* plane[4];
    // Without 16-colour mode plane[3] stays unset, so later loops must also stop at `planes`.
    for (int p = 0; p < planes; ++p) plane[p] = machine.plane(p);

    for (int y = 0; y < lines; ++y)
        for (int xb = 0; xb < kBytesPerLine; ++xb) {
            const int offset = y * kBytesPerLine + xb;
            uint8_t bits[4] = {0, 0, 0, 0};
            for (int p = 0; p < planes; ++p) bits[p] = plane[p][offset];
            for (int i = 0; i < 8; ++i) {
                const int mask = 0x80 >> i;
                int colour = 0;
                // Plane p supplies bit p of the palette index: a pixel set in planes 0 and 2 gets
                // colour 5.
                for (int p = 0; p < planes; ++p)
                    if (bits[p] & mask) colour |= 1 << p;
                image.at(xb * 8 + i, y) = colours[colour];
            }
        }
    return image;
}

}  // namespace host
