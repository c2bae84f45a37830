// The parts of the PC-9801 the driver talks to: port numbers, the BIOS data
// bytes it reads or keeps, and the graphic planes.
#pragma once

#include <cstdint>

#include "common/graphic_planes.h"
#include "common/plane_bits.h"
#include "platform/api.h"

namespace nezmo {

// Bus mouse (8255).  Port C selects the nibble shown on port A (bits 6-5),
// bit 4 switches the mouse interrupt off, bit 7 latches the counts on its
// 0 -> 1 change and, while 1, shows the latched counts on port A.
constexpr uint16_t kMousePortA = 0x7FD9;
constexpr uint16_t kMousePortC = 0x7FDD;
constexpr uint16_t kMouseRatePort = 0xBFDB;
constexpr uint8_t kMouseLatch = 0x80;        // latch, interrupt on
constexpr uint8_t kMouseRun = 0x00;          // running counts, interrupt on
constexpr uint8_t kSelectYHigh = 0x70;       // nibble selects, interrupt off
constexpr uint8_t kSelectYLow = 0x50;
constexpr uint8_t kSelectXHigh = 0x30;
constexpr uint8_t kSelectXLow = 0x10;
constexpr uint8_t kLeftUp = 0x80;            // port A button bits, 0 = pressed
constexpr uint8_t kMiddleUp = 0x40;
constexpr uint8_t kRightUp = 0x20;

// Interrupt controllers (8259A).
constexpr uint16_t kPicMasterCommand = 0x00;
constexpr uint16_t kPicMasterMask = 0x02;
constexpr uint16_t kPicSlaveCommand = 0x08;
constexpr uint16_t kPicSlaveMask = 0x0A;
constexpr uint8_t kEndOfInterrupt = 0x20;
constexpr uint8_t kReadInService = 0x0B;
constexpr uint8_t kMasterCascadeBit = 0x80;
constexpr uint8_t kMasterKeyboardAndLine2 = 0x06;
constexpr uint8_t kSlaveMouseBit = 0x20;

// Keyboard data port; a release is the make code with bit 7 set.  The shift
// keys 70h-74h (SHIFT, CAPS, KANA, GRPH, CTRL) and the right SHIFT 7Dh drive
// the bits of the BIOS shift byte.
constexpr uint16_t kKeyboardData = 0x41;
constexpr uint8_t kKeyReleaseBit = 0x80;
constexpr uint8_t kFirstShiftKey = 0x70;
constexpr int kShiftKeys = 5;
constexpr uint8_t kRightShiftKey = 0x7D;

// Graphic charger: mode port and tile port.
constexpr uint16_t kGrcgMode = 0x7C;
constexpr uint16_t kGrcgTile = 0x7E;
constexpr uint8_t kGrcgOff = 0x00;
constexpr uint8_t kGrcgReadModifyWrite = 0xC0;

// The four tile bytes for a colour, plane 0's in the low byte: onBits for a
// plane whose bit the colour has, offBits for the others.
inline uint32_t TileBytes(uint8_t colour, uint8_t onBits, uint8_t offBits) {
    const uint32_t bits = SpreadColour(colour & 0x0Fu);
    return bits * onBits | (bits ^ 0x01010101u) * offBits;
}
// Sends them, plane 0's first.
inline void WriteTiles(uint32_t tiles) {
    uint8_t bytes[4];
    __builtin_memcpy(bytes, &tiles, sizeof bytes);
    static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "a word's low byte is its first");
    sys::outpBytes(kGrcgTile, bytes, sizeof bytes);
}

// BIOS data bytes.
constexpr FarPtr kBiosShiftState = {0x053A, 0x0000};
constexpr uint16_t kBiosKeyStateMap = 0x052A;         // 16 bytes, bit (code AND 7) of byte code / 8: held
constexpr FarPtr kBiosGrcgRecord = {0x0495, 0x0000};  // mode, then four tiles
constexpr int kGrcgRecordBytes = 5;

// Vectors the driver takes over.
constexpr uint8_t kKeyboardVector = 0x09;
constexpr uint8_t kMouseVector = 0x15;
constexpr uint8_t kMouseFunctionVector = 0x33;
constexpr uint8_t kCalendarVector = 0x1C;

// The graphic screen as the driver draws it.
constexpr int kBytesPerLine = 80;
constexpr int kScreenWidth = 640;
constexpr int kScreenLines = 400;

inline FarPtr PlaneByte(int plane, unsigned offset) { return FarPtr{uint16_t(offset), kPlaneSegment[plane]}; }

}  // namespace nezmo
