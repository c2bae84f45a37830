// The display's I/O ports as the programs drive them: the text and graphic
// display controllers, the mode register, the graphic pages and the
// 16-colour palette.
#pragma once

#include <cstdint>

constexpr uint16_t kTextGdcStatusPort = 0x60;     // read: status; write: parameter
constexpr uint16_t kTextGdcParameterPort = 0x60;
constexpr uint16_t kTextGdcCommandPort = 0x62;
constexpr uint16_t kModePort = 0x6A;              // colour mode, controller clock, ...
constexpr uint16_t kGdcStatusPort = 0xA0;         // read: status; write: parameter
constexpr uint16_t kGdcParameterPort = 0xA0;
constexpr uint16_t kGdcCommandPort = 0xA2;
constexpr uint16_t kDisplayPagePort = 0xA4;
constexpr uint16_t kDrawPagePort = 0xA6;
constexpr uint16_t kPaletteIndexPort = 0xA8;
constexpr uint16_t kPaletteGreenPort = 0xAA;
constexpr uint16_t kPaletteRedPort = 0xAC;
constexpr uint16_t kPaletteBluePort = 0xAE;
