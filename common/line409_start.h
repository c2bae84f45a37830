// Start contents of the two blocks that the utility gives the driver for the
// 409-line display: the digit glyphs and the status line's background.
#pragma once

#include <cstdint>

// Ten digit glyphs of 28 bytes (7 lines in each of the four planes), black
// digits on grey, then 8 unused bytes.
extern const uint8_t kDigitFontStart[288];

// The status line's background: four planes (A800h, B000h, B800h, E000h)
// of 9 lines x 80 bytes, the picture shown on lines 400 to 408.
extern const uint8_t kStatusLineStart[2880];
