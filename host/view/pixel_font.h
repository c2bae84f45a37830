// A 3x5 pixel font for labels on host pictures: digits, capitals and a few
// signs.  Other characters are drawn as blanks.
#pragma once

#include <string>

#include "host/image/png_io.h"

namespace host {

constexpr int kPixelFontAdvance = 4;  // 3 pixels and a gap
constexpr int kPixelFontHeight = 5;

// Draws `text` with its top left at (x, y), each font pixel `scale` wide.
void DrawLabel(Image& img, int x, int y, const std::string& text, int scale, Rgba colour);

}  // namespace host
