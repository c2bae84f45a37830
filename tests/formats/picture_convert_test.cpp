// Conversions between the column-by-column picture file and the row-by-row
// plane form.
#include <gtest/gtest.h>

#include <cstring>

#include "formats/cursor_picture.h"

namespace {

CursorPicture AllTransparent() {
    CursorPicture p;
    // Filling bytewise works because each pixel is a single byte.
    std::memset(p.pixels, kTransparentPixel, sizeof p.pixels);
    return p;
}

// Whether the image pixel (x, y) has its bit set in a plane.
bool Bit(const uint8_t* plane, int x, int y) { return plane[2 * y + x / 8] & (0x80 >> (x % 8)); }

TEST(PictureConvert, FileColumnsBecomeImageRows) {
    // Pixels placed where a row/column mix-up or a wrong bit order shows.
    struct Pixel { int x, y; uint8_t colour; };
    // (0,1) and (1,0) swap places if rows and columns are mixed up, and their colours 5 and 10
    // share no bits. (7,3) and (8,3) sit on either side of a byte boundary.
    const Pixel pixels[] = {{0, 1, 5}, {1, 0, 10}, {15, 15, 15}, {8, 3, 1}, {7, 3, 8}};
    CursorPicture picture = AllTransparent();
    for (const Pixel& p : pixels) picture.pixels[PictureOffset(p.x, p.y)] = p.colour;
    // Fixed offsets check PictureOffset itself: the file runs down the columns, so (x, y) lies at
    // 16 * x + y.
    ASSERT_EQ(picture.pixels[1], 5);
    ASSERT_EQ(picture.pixels[16], 10);

    CursorImage image;
    // The junk fill shows that the conversion writes the whole image, zero bytes included.
    std::memset(&image, 0xAA, sizeof image);
    PictureToImage(picture, image);

    CursorImage expected{};
    std::memset(expected.mask, 0xFF, sizeof expected.mask);
    for (const Pixel& p : pixels) {
        // Two bytes per row, leftmost pixel in the top bit: (8,3) gives byte 7 with 80h, and (7,3)
        // gives byte 6 with 01h.
        int b = 2 * p.y + p.x / 8;
        uint8_t m = uint8_t(0x80 >> (p.x % 8));
        // A set mask bit means transparent, so an opaque pixel clears it.
        expected.mask[b] &= uint8_t(~m);
        // Bit k of the colour goes to plane k; colour 10 sets planes 1 and 3.
        for (int k = 0; k < 4; ++k)
            if (p.colour & (1 << k)) expected.colour[k][b] |= m;
    }
    EXPECT_EQ(0, std::memcmp(&image, &expected, sizeof image));
    // Literal values guard the arithmetic of the expected image above.
    EXPECT_EQ(expected.mask[2], 0x7F);     // column 0, row 1
    EXPECT_EQ(expected.colour[1][0], 0x40); // column 1, row 0, colour 10 has bit 1

    CursorPicture back;
    ImageToPicture(image, back);
    EXPECT_EQ(0, std::memcmp(back.pixels, picture.pixels, sizeof back.pixels));
}

TEST(PictureConvert, OnlyFFIsTransparentAndHighBitsAreDropped) {
    struct Case { uint8_t in; bool transparent; uint8_t back; };
    // FEh is opaque and returns as its low four bits, 0Eh. 80h becomes colour 0, which must stay
    // distinct from transparent.
    const Case cases[] = {
        {0xFF, true, 0xFF}, {0xFE, false, 0x0E}, {0x1F, false, 0x0F},
        {0x80, false, 0x00}, {0x00, false, 0x00}, {0x0E, false, 0x0E},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.in));
        CursorPicture picture = AllTransparent();
        picture.pixels[PictureOffset(3, 2)] = c.in;
        CursorImage image;
        PictureToImage(picture, image);
        EXPECT_EQ(Bit(image.mask, 3, 2), c.transparent);
        // k stops at 3, so only the low four bits of the input are expected in the planes.
        for (int k = 0; k < 4; ++k) EXPECT_EQ(Bit(image.colour[k], 3, 2), !c.transparent && (c.in & (1 << k)));
        CursorPicture back;
        ImageToPicture(image, back);
        EXPECT_EQ(back.pixels[PictureOffset(3, 2)], c.back);
    }
}

TEST(PictureConvert, AllTransparentPictureIsFullMaskWithoutColour) {
    CursorImage image;
    PictureToImage(AllTransparent(), image);
    CursorImage expected{};
    std::memset(expected.mask, 0xFF, sizeof expected.mask);
    EXPECT_EQ(0, std::memcmp(&image, &expected, sizeof image));
}

// The mask wins over the planes: with both full, the picture holds only transparent pixels, and
// converting it back yields zero planes. Image to picture to image is therefore not lossless for
// such input.
TEST(PictureConvert, ColourUnderTransparentPixelIsLost) {
    CursorImage image{};
    std::memset(image.mask, 0xFF, sizeof image.mask);
    for (auto& plane : image.colour) std::memset(plane, 0xFF, sizeof plane);
    CursorPicture picture;
    ImageToPicture(image, picture);
    EXPECT_EQ(0, std::memcmp(picture.pixels, AllTransparent().pixels, sizeof picture.pixels));
    CursorImage again;
    PictureToImage(picture, again);
    for (const auto& plane : again.colour)
        for (uint8_t b : plane) EXPECT_EQ(b, 0);
}

}  // namespace
