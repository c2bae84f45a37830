// Pictures on the host side: an RGBA image in memory and PNG files (libpng).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace host {

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 255;
    friend bool operator==(Rgba x, Rgba y) {
        return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
    }
};

struct Image {
    int width = 0, height = 0;
    std::vector<Rgba> pixels;  // row by row, top row first

    Image() = default;
    Image(int w, int h, Rgba fill = {}) : width(w), height(h), pixels(size_t(w) * h, fill) {}
    Rgba& at(int x, int y) { return pixels[size_t(y) * width + x]; }
    const Rgba& at(int x, int y) const { return pixels[size_t(y) * width + x]; }
};

// An image of palette indices, written as a palette PNG (with the palette's
// alpha where an entry is not opaque).
struct IndexedImage {
    int width = 0, height = 0;
    std::vector<uint8_t> index;  // row by row
    std::vector<Rgba> palette;   // at most 256 entries
};

// Each returns false and says why in *error when the file cannot be written
// or read.
bool WritePng(const std::string& path, const Image& image, bool withAlpha, std::string* error);
bool WriteIndexedPng(const std::string& path, const IndexedImage& image, std::string* error);
// Reading takes the size from the file's header before anything is decoded:
// `sizeOk` may refuse it (saying why), and a picture of more than
// kMaxPngPixels is refused in any case, so that a header claiming a huge
// picture costs nothing.
constexpr uint64_t kMaxPngPixels = uint64_t(1) << 26;
using PngSizeCheck = std::function<bool(int width, int height, std::string* error)>;
bool ReadPng(const std::string& path, Image& image, std::string* error, const PngSizeCheck& sizeOk = {});

}  // namespace host
