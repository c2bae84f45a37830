// The resident palette program of another maker: a DOS memory block that
// starts with its signature and holds the palette it keeps.
#pragma once

#include <cstdint>

#include "platform/api.h"

// Layout of the palette program's block data.
constexpr char kPaletteSignature[10] = "pal98 grb";    // with its NUL
constexpr uint16_t kPaletteBrightnessOffset = 10;      // byte, percent
constexpr uint16_t kPaletteEntriesOffset = 16;         // 16 x (green, red, blue), levels 0-15

// Far address of the palette program's block data, or null when no block
// with an owner starts with the signature.
FarPtr FindPaletteProgram();

// Programs palette entries 0-15 from the block's table, each level scaled by
// the block's brightness.
void RestorePaletteFrom(FarPtr block);
