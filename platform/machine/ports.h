// The PC-9801's I/O ports the machine answers: named here once, for the
// board and for the BIOS that drives them.
#pragma once

#include <cstdint>

namespace pc98 {

namespace port {
constexpr uint16_t kMasterCommand = 0x00;
constexpr uint16_t kMasterData = 0x02;
constexpr uint16_t kSlaveCommand = 0x08;
constexpr uint16_t kSlaveData = 0x0A;
constexpr uint16_t kKeyboardData = 0x41;
constexpr uint16_t kKeyboardStatus = 0x43;
constexpr uint16_t kTextGdcStatus = 0x60;   // read: status; write: parameter
constexpr uint16_t kTextGdcCommand = 0x62;
constexpr uint16_t kVsyncClear = 0x64;
constexpr uint16_t kModeRegister2 = 0x6A;
constexpr uint16_t kGrcgMode = 0x7C;
constexpr uint16_t kGrcgTile = 0x7E;
constexpr uint16_t kGdcStatus = 0xA0;       // read: status; write: parameter
constexpr uint16_t kGdcCommand = 0xA2;
constexpr uint16_t kShownPage = 0xA4;
constexpr uint16_t kWrittenPage = 0xA6;
constexpr uint16_t kPaletteIndex = 0xA8;
constexpr uint16_t kPaletteGreen = 0xAA;
constexpr uint16_t kPaletteRed = 0xAC;
constexpr uint16_t kPaletteBlue = 0xAE;
constexpr uint16_t kMousePortA = 0x7FD9;
constexpr uint16_t kMousePortB = 0x7FDB;
constexpr uint16_t kMousePortC = 0x7FDD;
constexpr uint16_t kMouseControl = 0x7FDF;
constexpr uint16_t kMouseRate = 0xBFDB;
}  // namespace port

}  // namespace pc98
