// The cursor picture file: 256 bytes, one per pixel, column by column (byte
// 16x + y is column x, row y), each a colour 0-15 or FFh for a transparent
// pixel.  It is the exchange form between the grabber, the compiler and the
// decompiler; the driver itself only knows the plane form (CursorImage).
#pragma once

#include <cstdint>

#include "common/cursor_frame.h"

constexpr int kPictureSide = 16;
constexpr int kPictureBytes = kPictureSide * kPictureSide;
constexpr uint8_t kTransparentPixel = 0xFF;

struct CursorPicture {
    uint8_t pixels[kPictureBytes];  // file order: column by column
};
static_assert(sizeof(CursorPicture) == 256);

// Offset of column x, row y in a picture.
constexpr int PictureOffset(int x, int y) { return kPictureSide * x + y; }

// Only FFh is transparent; any other byte is an opaque pixel of colour
// (byte AND 0Fh).  Colour bits under a transparent pixel are not kept.
void PictureToImage(const CursorPicture& picture, CursorImage& image);
void ImageToPicture(const CursorImage& image, CursorPicture& picture);

// Read or write a picture file.  0 on success; 1 after the failure message
// is printed.  A failed load leaves `image` untouched; a file longer than 256
// bytes gives its first 256.
int LoadCursorPicture(const char* path, CursorImage& image);
int SaveCursorPicture(const CursorImage& image, const char* path);
