/*
 * Motion adds into 8-bit counts, a latch sets them aside and restarts them, and port A gives out
 * either set by nibbles beside the live button lines.
 */
#include "platform/machine/bus_mouse.h"

namespace pc98 {
namespace {

// Widened before negating, so even the lowest int has a magnitude.
uint64_t Magnitude(int v) { return v < 0 ? uint64_t(-int64_t(v)) : uint64_t(v); }

// Unsigned sums cannot overflow: 127 plus 1 is 0x80, read back as -128.
int8_t Wrapped(int8_t count, int d) { return int8_t(uint8_t(uint32_t(uint8_t(count)) + uint32_t(d))); }

}  // namespace

// Compares d with the space left, as adding first could overflow: count 100 and d 50 give 27.
int BusMouse::Room(int8_t count, int d) {
    if (d > 0) return d < 127 - count ? d : 127 - count;
    if (d < 0) return d > -128 - count ? d : -128 - count;
    return 0;
}

void BusMouse::move(int dx, int dy) {
    s_.countX = Wrapped(s_.countX, dx);
    s_.countY = Wrapped(s_.countY, dy);
}

void BusMouse::setButton(int button, bool down) {
    if (button < 0 || button > 2) return;
    uint8_t bit = uint8_t(1u << button);
    uint8_t buttons = down ? uint8_t(s_.buttons | bit) : uint8_t(s_.buttons & ~bit);
    // Repeating the state already held leaves the flag as it was.
    if (buttons != s_.buttons) buttonsSeen_ = false;
    s_.buttons = buttons;
}

bool BusMouse::portCWritten(uint8_t before, uint8_t after) {
    if (!(after & 0x80) || (before & 0x80)) return false;
    s_.latchX = s_.countX;
    s_.latchY = s_.countY;
    latched_ += Magnitude(s_.latchX) + Magnitude(s_.latchY);
    s_.countX = 0;
    s_.countY = 0;
    return true;
}

uint8_t BusMouse::portA(uint8_t portC) const {
    bool latched = (portC & 0x80) != 0;
    bool y = (portC & 0x40) != 0;
    bool high = (portC & 0x20) != 0;
    int8_t count = y ? (latched ? s_.latchY : s_.countY) : (latched ? s_.latchX : s_.countX);
    // Reading either nibble of either axis samples all three buttons.
    buttonsSeen_ = true;
    uint8_t nibble = high ? uint8_t((uint8_t(count) >> 4) & 0x0F) : uint8_t(uint8_t(count) & 0x0F);
    uint8_t buttons = 0xE0;
    if (s_.buttons & 1) buttons &= uint8_t(~0x80);  // left
    if (s_.buttons & 4) buttons &= uint8_t(~0x40);  // middle
    if (s_.buttons & 2) buttons &= uint8_t(~0x20);  // right
    return uint8_t(buttons | nibble);
}

}  // namespace pc98
