/*
 * Drawing goes cell by cell: the code in text VRAM becomes sixteen line bytes, the attribute bits
 * alter those bytes, and the bits still set are plotted in the attribute's colour. Fonts are
 * loaded beforehand; a character whose font or glyph is absent becomes a box instead of stopping
 * the drawing. The drawing methods are const yet may add to the map of twin codes, so calls on one
 * object share that state. The map holds codes and no glyph pointers, so loading fonts again does
 * not leave it dangling.
 */
#include "host/text/text_layer.h"

#include <iconv.h>

#include <cstdlib>

#include "platform/dos/kanji_code.h"

namespace host {
namespace {

using namespace pc98::text_vram;

constexpr int kCellWidth = 8;
constexpr int kCellHeight = 16;
constexpr const char* kDefaultFontDir = "/usr/share/fonts/X11/misc";
constexpr const char* kHalfWidthFont = "shnm8x16r.pcf.gz";
constexpr const char* kFullWidthFont = "shnmk16.pcf.gz";

void Plot(Image& target, int x, int y, Rgba c) {
    if (x >= 0 && y >= 0 && x < target.width && y < target.height) target.at(x, y) = c;
}

// The text screen's eight digital colours.
Rgba ColourOf(uint8_t attribute) {
    return Rgba{uint8_t(attribute & kRed ? 255 : 0), uint8_t(attribute & kGreen ? 255 : 0),
                uint8_t(attribute & kBlue ? 255 : 0), 255};
}

// A glyph (or, without one, an outlined box: visibly not a glyph) as the
// lines of a cell `width` pixels wide, bit 15 the leftmost pixel.
void Lines(const Glyph* g, const BitmapFont& font, int width, uint16_t out[kCellHeight]) {
    for (int y = 0; y < kCellHeight; ++y) out[y] = 0;
    // Pixels outside the cell are dropped, so a glyph with a negative bearing or too many rows
    // cannot write past `out`.
    auto set = [&](int x, int y) {
        if (x >= 0 && x < width && y >= 0 && y < kCellHeight) out[y] |= uint16_t(0x8000 >> x);
    };
    if (!g) {
        for (int x = 1; x < width - 1; ++x) set(x, 1), set(x, kCellHeight - 2);
        for (int y = 1; y < kCellHeight - 1; ++y) set(1, y), set(width - 2, y);
        return;
    }
    const int baseline = font.ascent() > 0 ? font.ascent() : kCellHeight - 2;
    const int top = baseline - g->ascent;
    for (int y = 0; y < g->height; ++y)
        for (int x = 0; x < g->width; ++x)
            if (g->bits[size_t(y) * g->width + x]) set(g->left + x, top + y);
}

}  // namespace

bool TextLayer::loadFonts(std::string* error, const std::string& dir) {
    std::string base = dir;
    if (base.empty()) {
        // The argument wins over the environment, and a variable set to nothing counts as unset.
        const char* env = std::getenv("NZ_FONT_DIR");
        base = env && *env ? env : kDefaultFontDir;
    }
    std::string e1, e2;
    // Both fonts are tried even if the first fails, since either one is still of use alone; the
    // half-width error is reported first.
    haveHalf_ = halfWidth_.load(base + "/" + kHalfWidthFont, &e1);
    haveFull_ = fullWidth_.load(base + "/" + kFullWidthFont, &e2);
    if (error) *error = !haveHalf_ ? e1 : !haveFull_ ? e2 : "";
    return haveHalf_ && haveFull_;
}

const Glyph* TextLayer::fullWidthGlyph(uint16_t jis) const {
    if (!haveFull_) return nullptr;
    if (const Glyph* g = fullWidth_.find(jis)) return g;
    auto it = twins_.find(jis);
    if (it == twins_.end()) {
        // A twin of 0 stands for none and is stored too, so iconv is opened once per missing code
        // and not at every redraw.
        uint16_t twin = 0;
        const uint16_t sjis = pc98::dos::JisToSjis(jis);
        iconv_t cd = iconv_open("EUC-JP", "CP932");
        if (sjis != 0 && cd != iconv_t(-1)) {
            char in[2] = {char(sjis >> 8), char(sjis)}, out[8];
            char *ip = in, *op = out;
            size_t il = 2, ol = sizeof out;
            // Only a two-byte result with both bytes from A1h up is a JIS X 0208 character. Taking
            // 80h off each byte gives the JIS code: B0h A1h becomes 3021h.
            if (iconv(cd, &ip, &il, &op, &ol) != size_t(-1) && op - out == 2 &&
                uint8_t(out[0]) >= 0xA1 && uint8_t(out[1]) >= 0xA1)
                twin = uint16_t((uint8_t(out[0]) - 0x80) << 8 | (uint8_t(out[1]) - 0x80));
        }
        if (cd != iconv_t(-1)) iconv_close(cd);
        it = twins_.emplace(jis, twin).first;
    }
    return it->second ? fullWidth_.find(it->second) : nullptr;
}

void TextLayer::pattern(uint16_t code, uint8_t lines[kCellHeight]) const {
    uint16_t wide[kCellHeight] = {};
    if (IsKanji(code)) {
        Lines(fullWidthGlyph(JisOf(code)), fullWidth_, 2 * kCellWidth, wide);
        // The left half of a kanji sits in the high byte of each line, the right half in the low
        // byte.
        const int shift = IsRightHalf(code) ? 0 : kCellWidth;
        for (int y = 0; y < kCellHeight; ++y) lines[y] = uint8_t(wide[y] >> shift);
        return;
    }
    const uint8_t b = uint8_t(code);
    // Codes 00h and 20h stay blank, while the other codes below 20h get no glyph and so show as a
    // box.
    if (b != 0x00 && b != 0x20) {
        const Glyph* g = haveHalf_ && b > 0x20 ? halfWidth_.find(b) : nullptr;
        Lines(g, halfWidth_, kCellWidth, wide);
    }
    for (int y = 0; y < kCellHeight; ++y) lines[y] = uint8_t(wide[y] >> kCellWidth);
}

void TextLayer::draw(const Screen& screen, Image& target) const {
    for (int cell = 0; cell < kCells; ++cell) {
        const uint8_t attribute = screen.attribute[cell];
        if (!(attribute & kShown)) continue;
        uint8_t lines[kCellHeight];
        pattern(screen.code[cell], lines);
        // Underline comes before reverse, so a cell with both has its bottom line cleared, not
        // set.
        if (attribute & kUnderline) lines[kCellHeight - 1] = 0xFF;
        if (attribute & kReverse)
            for (uint8_t& l : lines) l = uint8_t(~l);
        const Rgba colour = ColourOf(attribute);
        // Cell 81 is column 1 of row 1, so its top left pixel is at 8, 16.
        const int x0 = cell % kColumns * kCellWidth, y0 = cell / kColumns * kCellHeight;
        for (int y = 0; y < kCellHeight; ++y)
            for (int x = 0; x < kCellWidth; ++x)
                if (lines[y] & (0x80 >> x)) Plot(target, x0 + x, y0 + y, colour);
    }
}

void TextLayer::drawCursor(const Screen& screen, uint32_t cell, int top, int bottom,
                           Image& target) const {
    if (cell >= uint32_t(kCells)) return;
    const Rgba colour = ColourOf(screen.attribute[cell]);
    const int x0 = int(cell) % kColumns * kCellWidth, y0 = int(cell) / kColumns * kCellHeight;
    // The cursor is a solid block that ignores the shown bit; `bottom` may exceed the cell, and a
    // `top` below `bottom` on the screen draws nothing.
    for (int y = top; y <= bottom && y < kCellHeight; ++y)
        for (int x = 0; x < kCellWidth; ++x) Plot(target, x0 + x, y0 + y, colour);
}

}  // namespace host
