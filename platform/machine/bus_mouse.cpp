/*
 * Motion is summed per axis as pending, then moved into the 8-bit counts as far as they have room.
 * A latch empties the counts, which makes room for the next part of a large movement. Port A reads
 * return one nibble at a time and also mark the last button change as seen.
 */
#include "platform/machine/bus_mouse.h"

namespace pc98 {
namespace {

// Adds `pending` to `count` as far as the count's range allows; the rest
// stays pending.
void Feed(int8_t& count, int32_t& pending) {
    // With count 100 and pending 50, the count becomes 127 and 23 stay pending.
    int32_t sum = int32_t(count) + pending;
    int32_t clamped = sum < -128 ? -128 : (sum > 127 ? 127 : sum);
    count = int8_t(clamped);
    pending = sum - clamped;
}

// Adds motion to what is pending, saturating at the limit.
void Accumulate(int32_t& pending, int d) {
    int64_t sum = int64_t(pending) + d;
    if (sum > BusMouse::kPendingLimit) sum = BusMouse::kPendingLimit;
    if (sum < -BusMouse::kPendingLimit) sum = -BusMouse::kPendingLimit;
    pending = int32_t(sum);
}

// Widened before negating, since the lowest int has no positive int counterpart.
uint64_t Magnitude(int v) { return v < 0 ? uint64_t(-int64_t(v)) : uint64_t(v); }

}  // namespace

void BusMouse::feedPending() {
    Feed(s_.countX, s_.pendingX);
    Feed(s_.countY, s_.pendingY);
}

void BusMouse::move(int dx, int dy) {
    // Counts the full motion, even what the pending limit then drops.
    moved_ += Magnitude(dx) + Magnitude(dy);
    Accumulate(s_.pendingX, dx);
    Accumulate(s_.pendingY, dy);
    feedPending();
}

void BusMouse::setButton(int button, bool down) {
    if (button < 0 || button > 2) return;
    uint8_t bit = uint8_t(1u << button);
    uint8_t buttons = down ? uint8_t(s_.buttons | bit) : uint8_t(s_.buttons & ~bit);
    // Repeating a held or released state leaves the seen flag alone.
    if (buttons != s_.buttons) buttonsSeen_ = false;
    s_.buttons = buttons;
}

void BusMouse::portCWritten(uint8_t before, uint8_t after) {
    if ((after & 0x80) && !(before & 0x80)) {
        s_.latchX = s_.countX;
        s_.latchY = s_.countY;
        latched_ += Magnitude(s_.latchX) + Magnitude(s_.latchY);
        // Cleared before feeding, or the latched motion would be counted again.
        s_.countX = 0;
        s_.countY = 0;
        feedPending();
    }
}

uint8_t BusMouse::portA(uint8_t portC) const {
    bool latched = (portC & 0x80) != 0;
    bool y = (portC & 0x40) != 0;
    bool high = (portC & 0x20) != 0;
    int8_t count = y ? (latched ? s_.latchY : s_.countY) : (latched ? s_.latchX : s_.countX);
    buttonsSeen_ = true;
    // A count of -3 is 0xFD: high nibble F, low nibble D.
    uint8_t nibble = high ? uint8_t((uint8_t(count) >> 4) & 0x0F) : uint8_t(uint8_t(count) & 0x0F);
    uint8_t buttons = 0xE0;
    if (s_.buttons & 1) buttons &= uint8_t(~0x80);  // left
    if (s_.buttons & 4) buttons &= uint8_t(~0x40);  // middle
    if (s_.buttons & 2) buttons &= uint8_t(~0x20);  // right
    return uint8_t(buttons | nibble);
}

}  // namespace pc98
