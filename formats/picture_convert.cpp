/*
 * Converts a cursor between one byte per pixel and bit planes: a mask and four colour planes, two
 * bytes to a row. Both directions share one byte and bit arithmetic. A transparent pixel is a mask
 * bit alone.
 */
#include "formats/cursor_picture.h"

namespace {

constexpr int kPlaneCount = 4;

// Byte of a plane row that holds pixel x of row y, and the pixel's bit.
constexpr int PlaneByte(int x, int y) { return 2 * y + x / 8; }
// Pixel 10 of row 3 is byte 7, bit 20h.
constexpr uint8_t PlaneBit(int x) { return uint8_t(0x80u >> (x % 8)); }

}  // namespace

void PictureToImage(const CursorPicture& picture, CursorImage& image) {
    CursorImage result{};
    for (int y = 0; y < kPictureSide; ++y) {
        for (int x = 0; x < kPictureSide; ++x) {
            uint8_t v = picture.pixels[PictureOffset(x, y)];
            int b = PlaneByte(x, y);
            uint8_t m = PlaneBit(x);
            if (v == kTransparentPixel) {
                result.mask[b] |= m;
                continue;
            }
            for (int k = 0; k < kPlaneCount; ++k) {
                // Value 5 sets the bit in planes 0 and 2; bits above the low four are not kept.
                if (v & (1 << k)) result.colour[k][b] |= m;
            }
        }
    }
    image = result;
}

void ImageToPicture(const CursorImage& image, CursorPicture& picture) {
    for (int y = 0; y < kPictureSide; ++y) {
        for (int x = 0; x < kPictureSide; ++x) {
            int b = PlaneByte(x, y);
            uint8_t m = PlaneBit(x);
            uint8_t v = 0;
            // A set mask bit wins: colour bits under it are not looked at.
            if (image.mask[b] & m) {
                v = kTransparentPixel;
            } else {
                for (int k = 0; k < kPlaneCount; ++k) {
                    if (image.colour[k][b] & m) v = uint8_t(v | (1 << k));
                }
            }
            picture.pixels[PictureOffset(x, y)] = v;
        }
    }
}
