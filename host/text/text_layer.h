// The 80x25 text screen drawn from bitmap fonts, as a layer over the
// graphic screen: 8x16 cells, double-byte characters over two cells.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "host/text/font.h"
#include "host/image/png_io.h"

namespace host {

// JIS X 0208 code ((row + 20h) * 256 + cell + 20h) of a Shift-JIS pair, or
// 0 when the pair is no such character.
uint32_t SjisToJis(uint8_t lead, uint8_t trail);
bool IsSjisLead(uint8_t b);

class TextLayer {
public:
    // Loads the half-width and full-width fonts from `dir` (default: the X11
    // misc folder, or $NZ_FONT_DIR).  Without them every character shows as
    // a box; false then and *error says which font is missing.
    bool loadFonts(std::string* error, const std::string& dir = "");

    // Draws the rows (raw Shift-JIS bytes) in `colour` over `target`, whose
    // top left is the screen's; only the glyphs' set pixels are painted.
    void draw(const std::vector<std::string>& rows, Image& target, Rgba colour) const;
    // The text cursor: a bar over the bottom two lines of its cell; nothing
    // when it stands past the last column or row.
    void drawCursor(int row, int column, Image& target, Rgba colour) const;

private:
    void drawGlyph(const Glyph* g, int cellX, int cellY, int cells, Image& target,
                   Rgba colour, const BitmapFont* font) const;

    const Glyph* fullWidthGlyph(uint8_t lead, uint8_t trail) const;

    BitmapFont halfWidth_, fullWidth_;
    // Double-byte characters outside JIS X 0208's own places (NEC row 13,
    // the IBM rows) found again through iconv: Shift-JIS pair -> JIS code.
    mutable std::unordered_map<uint16_t, uint32_t> twins_;
    bool haveHalf_ = false, haveFull_ = false;
};

}  // namespace host
