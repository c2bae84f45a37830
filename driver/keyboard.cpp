// The keyboard hook: while keyboard control is on and the shift keys of the
// mask are held, keys are kept from the system and drive the pointer (read
// by the mouse interrupt) and the two mode keys; otherwise they go on to the
// keyboard handler that was there before.
#include "driver/driver.h"
#include "driver/driver_data.h"
#include "driver/pc98_io.h"
#include "platform/resident_placement.h"

namespace nezmo {

namespace {

constexpr int kRegisterShapeKey = 3;   // mode key 4
constexpr int kToggleLine409Key = 4;   // mode key 5

// Clears bits of a BIOS data byte (segment 0000h).
[[gnu::noinline]] NZ_NEAR_AREA_CODE void ClearBiosBits(uint16_t offset, uint8_t bits) {
    const FarPtr at = {offset, 0x0000};
    sys::poke8(at, uint8_t(sys::peek8(at) & ~bits));
}

// The BIOS never sees a consumed release, so the hook does its bookkeeping:
// the key leaves the key-state bitmap (INT 18h AH=04h would report it held
// for good), and a shift key of the mask leaves the shift byte as well as
// the bitmap, which some BIOSes rebuild the shift byte from at the next
// shift key.  A shift key outside the mask stays held for the BIOS.
void ReleaseKey(uint8_t code, uint8_t mask) {
    if (!(code & kKeyReleaseBit)) return;
    const uint8_t make = uint8_t(code & ~kKeyReleaseBit);
    uint8_t n = uint8_t(make - kFirstShiftKey);   // below 70h this comes out of range
    if (make == kRightShiftKey) n = 0;
    if (n < kShiftKeys) {
        const uint8_t bit = uint8_t(1 << n);
        if (!(mask & bit)) return;
        ClearBiosBits(kBiosShiftState.off, bit);
    }
    ClearBiosBits(uint16_t(kBiosKeyStateMap + make / 8), uint8_t(1 << (make & 7)));
}

void ConsumeKey(uint8_t code) {
    DriverData& d = Data();
    WorkArea& w = d.work;
    ReleaseKey(code, w.shiftMask);
    if (code == w.modeKeys[kToggleLine409Key] && (w.functionFlags & kFlagLine409))
        SwitchLine409(w.line409Active != 1);
    if (code == w.modeKeys[kRegisterShapeKey]) {
        d.registeredShape = d.lastShape;
        if (w.userCursorFlag == 1) {
            w.currentFrame = w.userFrame.get();
            w.frameTick = 0;
        }
    }
}

}  // namespace

void KeyboardHook(Regs& r) {
    DriverData& d = Data();
    WorkArea& w = d.work;
    sys::cli();
    uint8_t savedMask = sys::inp(kPicMasterMask);
    sys::outp(kPicMasterMask, uint8_t(savedMask | kMasterKeyboardAndLine2));

    uint8_t code = sys::inp(kKeyboardData);
    uint8_t held = uint8_t(sys::peek8(kBiosShiftState) & w.shiftMask);
    // Whoever handles the code ends its interrupt, once: a second
    // non-specific EOI would end the line in service below the keyboard
    // (a timer or vertical-sync handler that enabled interrupts).
    if ((w.functionFlags & kFlagKeyboard) && held == w.shiftMask) {
        ConsumeKey(code);
        sys::outp(kPicMasterCommand, kEndOfInterrupt);
    } else {
        for (int k = 0; k < kKeyCodeCount; ++k) w.keyDown[k] = 0;
        FarPtr previous = d.previousKeyboard;
        if (!previous.isNull()) {
            // The previous handler reads the code again and acknowledges it;
            // it gets its own copy so the interrupted registers stay as they were.
            Regs chained = r;
            sys::callFar(previous, chained);
        } else {
            sys::outp(kPicMasterCommand, kEndOfInterrupt);
        }
    }
    w.lastKeyCode = code;
    sys::outp(kPicMasterMask, savedMask);
}

}  // namespace nezmo
