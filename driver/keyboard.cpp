// The keyboard hook: while keyboard control is on and the shift keys of the
// mask are held, keys are kept from the system and drive the pointer (read
// by the mouse interrupt) and the two mode keys; otherwise they go on to the
// keyboard handler that was there before.
#include "driver/driver.h"
#include "driver/driver_data.h"
#include "driver/pc98_io.h"

namespace nezmo {

namespace {

constexpr int kRegisterShapeKey = 3;   // mode key 4
constexpr int kToggleLine409Key = 4;   // mode key 5
constexpr uint8_t kShiftReleaseBase = 0xF0;
constexpr int kShiftKeys = 5;

void ConsumeKey(uint8_t code) {
    DriverData& d = Data();
    WorkArea& w = d.work;
    uint8_t mask = w.shiftMask;
    // The BIOS never sees a consumed release, so the shift byte is kept here.
    for (int n = 0; n < kShiftKeys; ++n) {
        if (code == kShiftReleaseBase + n && (mask & (1 << n)))
            sys::poke8(kBiosShiftState, uint8_t(sys::peek8(kBiosShiftState) & ~(1 << n)));
    }
    if (code == w.modeKeys[kToggleLine409Key] && (w.functionFlags & kFlagLine409)) {
        // The status area is written directly, with the charger off; the
        // interrupted program gets its charger back from the system's record.
        GrcgSetting saved;
        SaveGrcg(saved);
        sys::outp(kGrcgMode, kGrcgOff);
        if (w.line409Active == 1) {
            w.line409Active = 0;
            LeaveLine409();
        } else {
            EnterLine409WithPosition();
        }
        RestoreGrcg(saved);
    }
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
    bool endHere = true;
    if ((w.functionFlags & kFlagKeyboard) && held == w.shiftMask) {
        ConsumeKey(code);
    } else {
        for (int k = 0; k < kKeyCodeCount; ++k) w.keyDown[k] = 0;
        FarPtr previous = d.previousKeyboard;
        if (!previous.isNull()) {
            // The previous handler reads the code again and acknowledges it;
            // it gets its own copy so the interrupted registers stay as they were.
            Regs chained = r;
            sys::callFar(previous, chained);
            endHere = false;
        }
    }
    w.lastKeyCode = code;

    if (endHere) sys::outp(kPicMasterCommand, kEndOfInterrupt);
    sys::outp(kPicMasterMask, savedMask);
}

}  // namespace nezmo
