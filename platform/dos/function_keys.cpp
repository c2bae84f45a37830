/*
 * Holds the key strings in one flat table and finds the string for a BIOS stroke. A stroke goes
 * through keyNumberOf to a key number and through entry to a place in the table, where stringFor
 * copies the bytes out. Key number 0 has no entry, so keys without a string come out as an empty
 * one.
 */
#include "platform/dos/function_keys.h"

#include <cstring>

#include "platform/bios/keyboard_layout.h"

namespace pc98::dos {

namespace {

constexpr size_t kFunctionEntry = 16;
constexpr size_t kEditEntry = 6;
constexpr size_t kEditBase = 20 * kFunctionEntry;
constexpr uint16_t kFirstEditKey = 0x15;
constexpr uint16_t kLastEditKey = 0x1F;
constexpr uint8_t kScanRollUp = 0x36;  // ROLL UP .. HELP: 36h-3Fh, in key-number order

}  // namespace

bool FunctionKeys::entry(uint16_t key, size_t* offset, size_t* length) {
    if (key >= 1 && key <= 20) {
        *offset = (key - 1) * kFunctionEntry;
        *length = kFunctionEntry;
        return true;
    }
    if (key >= kFirstEditKey && key <= kLastEditKey) {
        *offset = kEditBase + (key - kFirstEditKey) * kEditEntry;
        *length = kEditEntry;
        return true;
    }
    return false;
}

uint16_t FunctionKeys::keyNumberOf(uint16_t stroke) {
    uint8_t scan = uint8_t(stroke >> 8);
    if (scan >= bios::kScanF1 && scan < bios::kScanF1 + 10) return uint16_t(1 + scan - bios::kScanF1);
    if (scan >= bios::kScanShiftF1 && scan < bios::kScanShiftF1 + 10) return uint16_t(11 + scan - bios::kScanShiftF1);
    // The upper bound, one past HOME/CLR, is HELP. HOME/CLR itself, 3Eh, gives 15h + 8 = 1Dh.
    if (scan >= kScanRollUp && scan <= bios::kScanHomeClr + 1) return uint16_t(kFirstEditKey + scan - kScanRollUp);
    if (scan == bios::kScanShiftHomeClr) return kLastEditKey;
    return 0;
}

void FunctionKeys::reset() {
    // Clearing first ends each default string with a NUL and leaves the keys not set below empty.
    table_.fill(0);
    const char letters[] = "STUVWEJPQZ";
    for (size_t i = 0; i < 10; ++i) {
        table_[i * kFunctionEntry] = 0x1B;
        table_[i * kFunctionEntry + 1] = uint8_t(letters[i]);
    }
    struct Default {
        uint16_t key;
        uint8_t code;
    };
    const Default edits[] = {{0x17, 0x12}, {0x18, 0x7F}, {0x19, 0x0B}, {0x1A, 0x08},
                             {0x1B, 0x0C}, {0x1C, 0x0A}, {0x1D, 0x1A}, {0x1F, 0x1E}};
    for (const Default& d : edits) table_[kEditBase + (d.key - kFirstEditKey) * kEditEntry] = d.code;
    // The last entry, 1Fh, starts at 320 + 10 x 6 = 380 and ends with the table at 386.
    static_assert(kEditBase + 11 * kEditEntry == kTableSize, "table size");
}

std::string FunctionKeys::stringFor(uint16_t stroke) const {
    size_t offset = 0, length = 0;
    if (!entry(keyNumberOf(stroke), &offset, &length)) return {};
    const uint8_t* e = table_.data() + offset;
    // The length bound matters for a string that fills its entry: it has no NUL, and the scan
    // would run into the next key's bytes.
    size_t n = 0;
    while (n < length && e[n] != 0) ++n;
    return std::string(reinterpret_cast<const char*>(e), n);
}

}  // namespace pc98::dos
