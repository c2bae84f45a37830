/*
 * Paints the 80x25 text screen onto an image. loadFonts must come first for real glyphs; draw then
 * walks the Shift-JIS bytes of the rows, looks up a glyph through fullWidthGlyph or the half-width
 * font, and hands it to drawGlyph, which ends in Plot. A failed lookup travels on as a null
 * pointer and becomes a box, so missing fonts do not stop the drawing.
 */
#include "host/text/text_layer.h"

#include <iconv.h>

#include <cstdlib>

namespace host {
namespace {

constexpr int kCellWidth = 8;
constexpr int kCellHeight = 16;
constexpr int kColumns = 80;
constexpr int kRows = 25;
constexpr const char* kDefaultFontDir = "/usr/share/fonts/X11/misc";
constexpr const char* kHalfWidthFont = "shnm8x16r.pcf.gz";
constexpr const char* kFullWidthFont = "shnmk16.pcf.gz";

// Clips to the image, so callers may compute positions beyond its edges.
void Plot(Image& target, int x, int y, Rgba c) {
    if (x >= 0 && y >= 0 && x < target.width && y < target.height) target.at(x, y) = c;
}

}  // namespace

bool IsSjisLead(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

uint32_t SjisToJis(uint8_t lead, uint8_t trail) {
    if (!IsSjisLead(lead) || trail < 0x40 || trail == 0x7F || trail > 0xFC) return 0;
    // Each lead byte covers two rows, and C1h closes the gap between 9Fh and E0h. Pair 88h 9Fh:
    // row 15, raised to 16 by the high trail, cell 1, code 3021h.
    int row = (lead <= 0x9F ? lead - 0x81 : lead - 0xC1) * 2 + 1;
    int cell;
    if (trail >= 0x9F) {
        ++row;
        cell = trail - 0x9E;
    } else {
        // 7Fh is no trail byte, so values above it move down one: 7Eh gives cell 63, 80h cell 64.
        cell = trail - 0x3F - (trail > 0x7F ? 1 : 0);
    }
    if (row > 94) return 0;  // the user-defined area has no standard glyphs
    return uint32_t((row + 0x20) << 8 | (cell + 0x20));
}

bool TextLayer::loadFonts(std::string* error, const std::string& dir) {
    std::string base = dir;
    if (base.empty()) {
        const char* env = std::getenv("NZ_FONT_DIR");
        base = env && *env ? env : kDefaultFontDir;
    }
    std::string e1, e2;
    // Both loads run even when the first fails, so the font that is there still serves.
    haveHalf_ = halfWidth_.load(base + "/" + kHalfWidthFont, &e1);
    haveFull_ = fullWidth_.load(base + "/" + kFullWidthFont, &e2);
    if (error) *error = !haveHalf_ ? e1 : !haveFull_ ? e2 : "";
    return haveHalf_ && haveFull_;
}

const Glyph* TextLayer::fullWidthGlyph(uint8_t lead, uint8_t trail) const {
    if (!haveFull_) return nullptr;
    if (const Glyph* g = fullWidth_.find(SjisToJis(lead, trail))) return g;
    const uint16_t pair = uint16_t(lead << 8 | trail);
    auto it = twins_.find(pair);
    if (it == twins_.end()) {
        // Zero is cached too, so a pair iconv cannot map is tried once.
        uint32_t jis = 0;
        iconv_t cd = iconv_open("EUC-JP", "CP932");
        if (cd != iconv_t(-1)) {
            char in[2] = {char(lead), char(trail)}, out[8];
            char *ip = in, *op = out;
            size_t il = 2, ol = sizeof out;
            // Only a two-byte result with both bytes from A1h up is taken as a JIS X 0208 code:
            // B0A1h gives 3021h.
            if (iconv(cd, &ip, &il, &op, &ol) != size_t(-1) && op - out == 2 &&
                uint8_t(out[0]) >= 0xA1 && uint8_t(out[1]) >= 0xA1)
                jis = uint32_t((uint8_t(out[0]) - 0x80) << 8 | (uint8_t(out[1]) - 0x80));
            iconv_close(cd);
        }
        it = twins_.emplace(pair, jis).first;
    }
    return it->second ? fullWidth_.find(it->second) : nullptr;
}

void TextLayer::drawGlyph(const Glyph* g, int cellX, int cellY, int cells, Image& target,
                          Rgba colour, const BitmapFont* font) const {
    const int x0 = cellX * kCellWidth, y0 = cellY * kCellHeight;
    const int w = cells * kCellWidth;
    if (!g) {  // a character the fonts lack: an outlined box, visibly not a glyph
        for (int x = 1; x < w - 1; ++x) {
            Plot(target, x0 + x, y0 + 1, colour);
            Plot(target, x0 + x, y0 + kCellHeight - 2, colour);
        }
        for (int y = 1; y < kCellHeight - 1; ++y) {
            Plot(target, x0 + 1, y0 + y, colour);
            Plot(target, x0 + w - 2, y0 + y, colour);
        }
        return;
    }
    const int baseline = font->ascent() > 0 ? font->ascent() : kCellHeight - 2;
    // Lines glyphs up on the common baseline: with a font ascent of 14, a glyph of ascent 12
    // starts at row 2 of the cell.
    const int top = y0 + baseline - g->ascent;
    for (int y = 0; y < g->height; ++y)
        for (int x = 0; x < g->width; ++x) {
            int px = x0 + g->left + x, py = top + y;
            if (g->bits[size_t(y) * g->width + x] && px < x0 + w && py >= y0 &&
                py < y0 + kCellHeight)
                Plot(target, px, py, colour);
        }
}

void TextLayer::draw(const std::vector<std::string>& rows, Image& target, Rgba colour) const {
    for (int r = 0; r < kRows && r < int(rows.size()); ++r) {
        const std::string& row = rows[size_t(r)];
        // Columns and bytes advance together, two for a pair. A lead byte ending the row counts as
        // a single byte, and a pair starting in column 79 is cut to one cell.
        for (int c = 0, i = 0; c < kColumns && i < int(row.size());) {
            const uint8_t b = uint8_t(row[size_t(i)]);
            if (IsSjisLead(b) && i + 1 < int(row.size())) {
                const Glyph* g = fullWidthGlyph(b, uint8_t(row[size_t(i) + 1]));
                drawGlyph(g, c, r, c + 1 < kColumns ? 2 : 1, target, colour, &fullWidth_);
                c += 2;
                i += 2;
                continue;
            }
            if (b != 0x20 && b != 0x00) {
                const Glyph* g = haveHalf_ && b > 0x20 ? halfWidth_.find(b) : nullptr;
                drawGlyph(g, c, r, 1, target, colour, &halfWidth_);
            }
            ++c;
            ++i;
        }
    }
}

void TextLayer::drawCursor(int row, int column, Image& target, Rgba colour) const {
    // Plot clips to the image only, which may be larger than the text screen.
    if (row < 0 || row >= kRows || column < 0 || column >= kColumns) return;
    for (int y = kCellHeight - 2; y < kCellHeight; ++y)
        for (int x = 0; x < kCellWidth; ++x)
            Plot(target, column * kCellWidth + x, row * kCellHeight + y, colour);
}

}  // namespace host
