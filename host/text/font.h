// Bitmap fonts from the host's X11 font files (PCF, optionally gzipped, or
// BDF), for drawing the text screen in the window.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace host {

struct Glyph {
    int width = 0, height = 0;  // of the bitmap
    int left = 0;               // left side bearing
    int ascent = 0;             // rows above the baseline
    std::vector<uint8_t> bits;  // one byte per pixel (0/1), row by row
};

class BitmapFont {
public:
    // Reads a .pcf, .pcf.gz or .bdf file; false (and *error) when it is not one.
    bool load(const std::string& path, std::string* error);

    // The glyph for an encoding (as the font's charset numbers it: JIS X 0201
    // bytes, or JIS X 0208 row/cell as (row + 20h) * 256 + cell + 20h);
    // null when the font has none.
    const Glyph* find(uint32_t encoding) const;
    int ascent() const { return ascent_; }
    int descent() const { return descent_; }
    size_t size() const { return glyphs_.size(); }
    const std::string& charset() const { return charset_; }

private:
    bool parsePcf(const std::string& data, std::string* error);
    bool parseBdf(const std::string& data, std::string* error);

    std::unordered_map<uint32_t, Glyph> glyphs_;
    int ascent_ = 0, descent_ = 0;
    std::string charset_;
};

// Reads a whole file, inflating it when it is gzipped.
bool ReadMaybeGzipped(const std::string& path, std::string& data, std::string* error);

}  // namespace host
