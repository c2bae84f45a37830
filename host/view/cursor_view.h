// Cursor pictures and sets as host pictures: a sheet of every frame, the
// animation as the driver would play it, and the way from a small PNG back
// to a cursor picture file.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "host/image/png_io.h"
#include "host/view/apng.h"

namespace host {

constexpr uint8_t kClear = 0xFF;  // a transparent pixel

struct ViewFrame {
    uint8_t pixel[16][16] = {};   // [y][x]: colour 0-15 or kClear
    int delay = 1, hotX = 0, hotY = 0, next = 0;
};

using Palette = std::array<Rgba, 16>;
// The palette of a freshly reset machine.
Palette DefaultPalette();

// A cursor-set file; the frames are all whole records after the table
// header, whose count byte must agree in its low eight bits.
bool ReadCursorSet(const std::string& path, std::vector<ViewFrame>& frames, std::string* error);
// A 256-byte cursor picture file (column by column; longer files: the first 256).
bool ReadCursorPicture(const std::string& path, ViewFrame& frame, std::string* error);
bool WriteCursorPicture(const std::string& path, const ViewFrame& frame, std::string* error);

// Every frame scaled up, transparent pixels checkered, the hot spot marked,
// number, delay and next written under each.
Image FrameSheet(const std::vector<ViewFrame>& frames, const Palette& palette, int scale);

// The frames as the driver shows them at `rateHz` mouse interrupts a second,
// from frame 0 along the nexts until a frame comes round again.  Each picture
// stands at its place relative to the hot spot, so hot-spot changes move it
// as on the screen.  *plays (if given) is how often the file is to play it:
// - the nexts lead back to frame 0: once round, played for ever (0);
// - they lead back to a later frame: the frames before it once, then the
//   loop repeated for some ten seconds, played once (1), and *warning says so;
// - a step leaves the set: up to there, played once, and *warning says so.
std::vector<AnimationFrame> PlaySet(const std::vector<ViewFrame>& frames, const Palette& palette,
                                    int rateHz, int scale, std::string* warning,
                                    unsigned* plays = nullptr);

// A picture as a 16x16 palette PNG (the 16 colours, then a transparent entry)
// and back: each pixel becomes the nearest colour of the palette, or
// transparent where its alpha is below half.
IndexedImage PictureToIndexed(const ViewFrame& frame, const Palette& palette);
// The size a cursor picture must have; false (and why) for any other.
bool PictureSizeOk(int width, int height, std::string* error);
// A PNG file into a picture file, its size checked before it is decoded.
// `note` (when given) says which colours were not the palette's and became
// the nearest of it ("" when every pixel was one of them).
bool PngToCursorPicture(const std::string& png, const std::string& cur, const Palette& palette,
                        std::string* error, std::string* note = nullptr);
bool ImageToPicture(const Image& image, const Palette& palette, ViewFrame& frame,
                    std::string* error, std::string* note = nullptr);

}  // namespace host
