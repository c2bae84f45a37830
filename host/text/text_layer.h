// The 80x25 text screen drawn from text VRAM with bitmap fonts, as a layer
// over the graphic screen: 8x16 cells, each in its attribute's colour.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "host/image/png_io.h"
#include "host/text/font.h"
#include "platform/machine/text_vram.h"

namespace host {

class TextLayer {
public:
    // Loads the half-width and full-width fonts from `dir` (default: the X11
    // misc folder, or $NZ_FONT_DIR).  Without them every character shows as
    // a box; false then and *error says which font is missing.
    bool loadFonts(std::string* error, const std::string& dir = "");

    // Draws the cells over `target`, whose top left is the screen's; only
    // the cell pattern's set pixels are painted, in the cell's colour.  A
    // kanji's two cells show the left and right half of its glyph; a secret
    // cell shows nothing; underline sets the cell's bottom line and reverse
    // inverts the cell.  Blink and the vertical line are not drawn.
    void draw(const pc98::text_vram::Screen& screen, Image& target) const;
    // The text cursor over lines top to bottom of cell `cell`, in that
    // cell's colour; nothing when the cell lies past the screen.
    void drawCursor(const pc98::text_vram::Screen& screen, uint32_t cell, int top, int bottom,
                    Image& target) const;

private:
    // The cell's 16 lines, bit 7 the leftmost pixel, before attributes.
    void pattern(uint16_t code, uint8_t lines[16]) const;
    const Glyph* fullWidthGlyph(uint16_t jis) const;

    BitmapFont halfWidth_, fullWidth_;
    // Double-byte characters outside JIS X 0208's own places (NEC row 13,
    // the IBM rows) found again through iconv: JIS code -> JIS X 0208 twin.
    mutable std::unordered_map<uint16_t, uint16_t> twins_;
    bool haveHalf_ = false, haveFull_ = false;
};

}  // namespace host
