// What the chips hold once the BIOS has started the machine.  The board
// starts its chips so, and the BIOS's start-up writes the same values
// through the ports: both take them from here.
#pragma once

#include <cstdint>

namespace pc98::power_on {

// Interrupt controllers: vectors from 08h and 10h, the slave on master line
// 7, the master in special fully nested mode so that a higher slave line
// nests inside a lower slave handler.
constexpr uint8_t kMasterVectorBase = 0x08;
constexpr uint8_t kSlaveVectorBase = 0x10;
constexpr uint8_t kMasterCascadeLines = 0x80;  // ICW3: the slave on line 7
constexpr uint8_t kSlaveCascadeId = 0x07;
constexpr uint8_t kMasterIcw4 = 0x1D;          // special fully nested, buffered master, 8086
constexpr uint8_t kSlaveIcw4 = 0x09;           // buffered slave, 8086
constexpr uint8_t kMasterMask = 0x7D;          // open: keyboard, cascade
constexpr uint8_t kSlaveMask = 0x71;           // the mouse (line 13) masked

// The 8-colour palette's packed registers (A8h, AAh, ACh, AEh): every colour
// its own number.
constexpr uint8_t kDigitalPalette[4] = {0x37, 0x15, 0x26, 0x04};

// The graphic controller's SYNC parameters: 400 lines at 2.5 MHz.
constexpr uint8_t kSync400[8] = {0x02, 0x26, 0x03, 0x11, 0x83, 0x07, 0x90, 0x65};

}  // namespace pc98::power_on
