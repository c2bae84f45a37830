/*
 * Draws short labels into an image from a small built-in table of glyph bitmaps. DrawLabel looks
 * up each character through Find and paints every set bit as a square of scale by scale pixels,
 * writing straight into the caller's image. Nothing is kept between calls.
 */
#include "host/view/pixel_font.h"

#include <cctype>

namespace host {
namespace {

// Each glyph: five rows of three bits, the high bit the leftmost pixel.
struct PixelGlyph {
    char c;
    uint8_t rows[5];
};
constexpr PixelGlyph kGlyphs[] = {
    {'0', {7, 5, 5, 5, 7}}, {'1', {2, 6, 2, 2, 7}}, {'2', {7, 1, 7, 4, 7}},
    {'3', {7, 1, 3, 1, 7}}, {'4', {5, 5, 7, 1, 1}}, {'5', {7, 4, 7, 1, 7}},
    {'6', {7, 4, 7, 5, 7}}, {'7', {7, 1, 2, 2, 2}}, {'8', {7, 5, 7, 5, 7}},
    {'9', {7, 5, 7, 1, 7}}, {'A', {2, 5, 7, 5, 5}}, {'B', {6, 5, 6, 5, 6}},
    {'C', {3, 4, 4, 4, 3}}, {'D', {6, 5, 5, 5, 6}}, {'E', {7, 4, 6, 4, 7}},
    {'F', {7, 4, 6, 4, 4}}, {'G', {3, 4, 5, 5, 3}}, {'H', {5, 5, 7, 5, 5}},
    {'I', {7, 2, 2, 2, 7}}, {'J', {1, 1, 1, 5, 2}}, {'K', {5, 5, 6, 5, 5}},
    {'L', {4, 4, 4, 4, 7}}, {'M', {5, 7, 7, 5, 5}}, {'N', {6, 5, 5, 5, 5}},
    {'O', {2, 5, 5, 5, 2}}, {'P', {6, 5, 6, 4, 4}}, {'Q', {2, 5, 5, 6, 3}},
    {'R', {6, 5, 6, 5, 5}}, {'S', {3, 4, 2, 1, 6}}, {'T', {7, 2, 2, 2, 2}},
    {'U', {5, 5, 5, 5, 7}}, {'V', {5, 5, 5, 5, 2}}, {'W', {5, 5, 7, 7, 5}},
    {'X', {5, 5, 2, 5, 5}}, {'Y', {5, 5, 2, 2, 2}}, {'Z', {7, 1, 2, 4, 7}},
    {'-', {0, 0, 7, 0, 0}}, {'+', {0, 2, 7, 2, 0}}, {'=', {0, 7, 0, 7, 0}},
    {'#', {5, 7, 5, 7, 5}}, {':', {0, 2, 0, 2, 0}}, {'.', {0, 0, 0, 0, 2}},
    {'/', {1, 1, 2, 4, 4}}, {'(', {1, 2, 2, 2, 1}}, {')', {4, 2, 2, 2, 4}},
};

// Lower case finds the capital's glyph. The cast matters because toupper is undefined for negative
// char values. Null means the character has no glyph.
const PixelGlyph* Find(char c) {
    c = char(std::toupper(static_cast<unsigned char>(c)));
    for (const PixelGlyph& g : kGlyphs)
        if (g.c == c) return &g;
    return nullptr;
}

}  // namespace

void DrawLabel(Image& img, int x, int y, const std::string& text, int scale, Rgba colour) {
    for (size_t i = 0; i < text.size(); ++i) {
        const PixelGlyph* g = Find(text[i]);
        if (!g) continue;
        // The place comes from the index in the text, so a skipped character still leaves its gap.
        // At scale 2 the third character starts 16 pixels right of x.
        const int left = x + int(i) * kPixelFontAdvance * scale;
        for (int r = 0; r < kPixelFontHeight; ++r)
            for (int c = 0; c < 3; ++c) {
                // Column 0 tests bit 4, column 2 bit 1; a row of 6 fills the left two columns.
                if (!(g->rows[r] & (4 >> c))) continue;
                for (int dy = 0; dy < scale; ++dy)
                    for (int dx = 0; dx < scale; ++dx) {
                        int px = left + c * scale + dx, py = y + r * scale + dy;
                        // Clipping is per pixel, so a label may hang over any edge and its visible
                        // part is still drawn.
                        if (px >= 0 && py >= 0 && px < img.width && py < img.height)
                            img.at(px, py) = colour;
                    }
            }
    }
}

}  // namespace host
