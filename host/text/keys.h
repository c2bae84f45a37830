// PC-98 keyboard facts the host needs to type text: which key (scan code)
// and whether SHIFT gives an ASCII character on the PC-98 layout.
#pragma once

#include <cstdint>

#include "platform/bios/bios_data.h"
#include "platform/machine/shift_keys.h"

namespace host {

using pc98::bios::kScanRightShift;
using pc98::bios::kScanShift;
constexpr uint8_t kScanReturn = 0x1C;
constexpr uint8_t kScanCaps = 0x71;
constexpr uint8_t kScanGrph = 0x73;
constexpr uint8_t kScanCtrl = pc98::shift_keys::kCtrl;

struct KeyStroke {
    uint8_t scan;
    bool shift;
};

// False for a character that no key gives.
bool AsciiKey(char c, KeyStroke& out);

}  // namespace host
