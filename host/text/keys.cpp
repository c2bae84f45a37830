#include "host/text/keys.h"

#include <initializer_list>

#include "platform/bios/keyboard_layout.h"

namespace host {

bool AsciiKey(char c, KeyStroke& out) {
    if (c == 0) return false;
    // The main keys, each without and then with SHIFT, as the BIOS turns
    // them into characters.
    for (int scan = 0; scan <= pc98::bios::kLastMainKey; ++scan) {
        for (const bool shift : {false, true}) {
            const uint16_t stroke = pc98::bios::TranslateKey(uint8_t(scan), shift ? pc98::bios::kShift : 0);
            if (char(stroke & 0xFF) == c) {
                out = {uint8_t(scan), shift};
                return true;
            }
        }
    }
    return false;
}

}  // namespace host
