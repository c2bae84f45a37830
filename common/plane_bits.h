// A pixel's colour and its four plane bits side by side: bit k of the
// colour as bit 0 of byte k of a word.  Eight pixels shifted into such a
// word make one byte of each plane at once, and the other way a pixel's
// colour comes out of four plane bytes with one multiplication.
#pragma once

#include <cstdint>

// Bit k of the colour (0-15) moved to bit 8k.
constexpr uint32_t SpreadColour(uint32_t colour) { return (colour * 0x00204081u) & 0x01010101u; }
// Bit 0 of each byte gathered into a colour (the other bits are ignored).
constexpr uint8_t GatherColour(uint32_t bits) { return uint8_t(((bits & 0x01010101u) * 0x01020408u) >> 24); }
static_assert(SpreadColour(0x0B) == 0x01000101u && GatherColour(0x01000101u) == 0x0B && GatherColour(0xFEFFFEFEu) == 0x04);
