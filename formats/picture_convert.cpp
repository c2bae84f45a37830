#include "formats/cursor_picture.h"

#include "common/plane_bits.h"

namespace {

constexpr int kPlaneCount = 4;
constexpr int kHalfPixels = 8;   // pixels of a row in one plane byte

uint32_t PlaneBytes(const CursorImage& image, int b) {
    return uint32_t(image.colour[0][b]) | uint32_t(image.colour[1][b]) << 8 | uint32_t(image.colour[2][b]) << 16 |
           uint32_t(image.colour[3][b]) << 24;
}

}  // namespace

// Byte b of each plane holds the eight pixels of row b / 2 from column
// 8 (b % 2) on, the first in its top bit.
void PictureToImage(const CursorPicture& picture, CursorImage& image) {
    CursorImage result;
    for (int b = 0; b < CursorImage::kPlaneBytes; ++b) {
        const uint8_t* pixel = picture.pixels + PictureOffset(kHalfPixels * (b % 2), b / 2);
        uint32_t planes = 0;
        uint8_t mask = 0;
        for (int i = 0; i < kHalfPixels; ++i, pixel += kPictureSide) {
            planes <<= 1;
            mask = uint8_t(mask << 1);
            if (*pixel == kTransparentPixel) mask |= 1;
            else planes |= SpreadColour(*pixel & 0x0Fu);
        }
        result.mask[b] = mask;
        for (int k = 0; k < kPlaneCount; ++k) result.colour[k][b] = uint8_t(planes >> (8 * k));
    }
    image = result;
}

void ImageToPicture(const CursorImage& image, CursorPicture& picture) {
    for (int b = 0; b < CursorImage::kPlaneBytes; ++b) {
        uint8_t* pixel = picture.pixels + PictureOffset(kHalfPixels * (b % 2), b / 2);
        const uint8_t mask = image.mask[b];
        const uint32_t planes = PlaneBytes(image, b);
        for (int shift = kHalfPixels - 1; shift >= 0; --shift, pixel += kPictureSide)
            *pixel = (mask >> shift) & 1 ? kTransparentPixel : GatherColour(planes >> shift);
    }
}
