// INT 33h: the mouse functions applications call, and the private functions
// through which the utility and the driver's own start-up reach it.  Results
// are written into the caller's frame; every other register comes back as
// the caller gave it.
#include "driver/driver.h"
#include "driver/driver_data.h"
#include "driver/pc98_io.h"

namespace nezmo {

namespace {

// Both resets answer with these: AX = FFFFh is the usual INT 33h sign that a mouse driver is
// there, and BX is the number of buttons.
constexpr uint16_t kResetAnswer = 0xFFFF;
constexpr uint16_t kButtonCount = 2;

// One decimal digit per nibble: 59h gives 5 * 10 + 9 = 59.
uint8_t FromBcd(uint8_t v) { return uint8_t((v >> 4) * 10 + (v & 0x0F)); }

// Every clockInterval calls a calendar reading is taken for the status line,
// once the previous one has been shown.
void CountCallForClock() {
    DriverData& d = Data();
    WorkArea& w = d.work;
    // With an interval of 3, three calls raise the count to 3 and the fourth takes the reading.
    // While an old reading still waits to be shown the count runs on, and it stops at FFFFh
    // because wrapping to 0 would start the interval again.
    if (w.clockFresh == 0 && d.clockCalls >= w.clockInterval) {
        Regs r;
        r.ax = 0x0000;
        FarPtr buffer = sys::farOf(d.clockBytes);
        r.es = buffer.seg;
        r.bx = buffer.off;
        sys::intr(kCalendarVector, r);
        w.clockYear = FromBcd(d.clockBytes[0]);
        // The month is a plain binary number in the high nibble, not BCD: C0h gives 12. The low
        // nibble is dropped.
        w.clockMonth = uint8_t(d.clockBytes[1] >> 4);
        w.clockDay = FromBcd(d.clockBytes[2]);
        w.clockHour = FromBcd(d.clockBytes[3]);
        w.clockMinute = FromBcd(d.clockBytes[4]);
        w.clockSecond = FromBcd(d.clockBytes[5]);
        // Raised after all six fields are written, so code that tests the flag first finds a
        // complete reading. It also holds off the next one until it is cleared.
        w.clockFresh = 1;
        d.clockCalls = 0;
    } else if (d.clockCalls != 0xFFFF) {
        ++d.clockCalls;
    }
}

// Bit 0 is left, bit 1 right, bit 2 middle, so left and middle together give 5. A button counts as
// held only when its field is exactly 1.
uint16_t ButtonBits() {
    WorkArea& w = Work();
    return uint16_t((w.leftButton == 1 ? 1 : 0) | (w.rightButton == 1 ? 2 : 0) | (w.middleButton == 1 ? 4 : 0));
}

// Serves function 00h with the hardware set up and function 21h without. A user cursor keeps the
// special-function switches as they are; otherwise they fall back to the keyboard switch alone.
void Reset(Regs& r, bool programHardware) {
    WorkArea& w = Work();
    // Puts the screen under the old picture back before the frame and the pointer change. The
    // decrement it makes to showCount is overwritten below.
    SetCursorVisible(0);
    if (programHardware) {
        sys::outp(kMouseRatePort, w.interruptRate);
        sys::outp(kMousePortC, kMouseLatch);
        sys::outp(kMousePortC, kMouseRun);
        // The mouse interrupt arrives through the slave controller, so both its own bit and the
        // master's cascade bit must be cleared. The other mask bits are kept.
        sys::outp(kPicMasterMask, uint8_t(sys::inp(kPicMasterMask) & ~kMasterCascadeBit));
        sys::outp(kPicSlaveMask, uint8_t(sys::inp(kPicSlaveMask) & ~kSlaveMouseBit));
    }
    if (w.userCursorFlag == 1) {
        w.currentFrame = w.userFrame.get();
    } else {
        w.currentFrame = ArrowFrameAddress();
        w.functionFlags = kFlagKeyboard;
        if (!programHardware) w.accelDivisor = 5;
    }
    w.pointerX = 320;
    w.pointerY = 200;
    // Hidden, but one show away from visible: function 01h raises this to 1, the only value at
    // which the picture is drawn.
    w.showCount = 0;
    w.maxX = 639;
    w.maxY = 399;
    w.minX = 0;
    w.minY = 0;
    w.mickeyRatioX = 8;
    w.mickeyRatioY = 8;
    // Done after the pointer is centred, because entering the mode shows the position at once.
    if (w.line409Active == 1) SwitchLine409(true);
    r.ax = kResetAnswer;
    r.bx = kButtonCount;
}

void PressOrRelease(Regs& r, bool press) {
    WorkArea& w = Work();
    WaitIrqIdle();
    r.ax = ButtonBits();
    // Taken before BX is overwritten with the count. BX = 0 means left, any other value right.
    bool left = r.bx == 0;
    u16le& count = press ? (left ? w.leftPressCount : w.rightPressCount) : (left ? w.leftReleaseCount : w.rightReleaseCount);
    s16le& x = press ? (left ? w.leftPressX : w.rightPressX) : (left ? w.leftReleaseX : w.rightReleaseX);
    s16le& y = press ? (left ? w.leftPressY : w.rightPressY) : (left ? w.leftReleaseY : w.rightReleaseY);
    r.bx = count;
    r.cx = uint16_t(x);
    r.dx = uint16_t(y);
    // The count starts again after each query, while the recorded position stays. Interrupts have
    // been off since the wait, so no press falls between reading and clearing.
    count = 0;
}

// The bounds may come in either order: 639 and 0 store lo = 0, hi = 639 and home = 319. Each new
// range thus moves the returning cursor's home to its middle.
void SetRange(uint16_t a, uint16_t b, s16le& lo, s16le& hi, s16le& home) {
    uint16_t smaller = a < b ? a : b;
    uint16_t larger = a < b ? b : a;
    lo = int16_t(smaller);
    hi = int16_t(larger);
    home = int16_t((int16_t(smaller) + int16_t(larger)) / 2);
}

// The sign of the motion survives the squaring: -3 gives -9, returned as FFF7h. Results fit a
// signed word up to a motion of 181 (32761).
uint16_t Squared(int16_t m) {
    int32_t sq = int32_t(m) * m;
    return uint16_t(m < 0 ? -sq : sq);
}

void SetShape(Regs& r) {
    DriverData& d = Data();
    WorkArea& w = d.work;
    WaitIrqIdle();
    // This hide and the show at the end cancel out in showCount, so a hidden cursor stays hidden
    // and a visible one is redrawn with the new shape.
    SetCursorVisible(0);
    sys::copyFromFar(d.lastShape.masks, MakeFar(r.es, r.dx), kStandardShapeBytes);
    d.lastShape.hotX = int16_t(r.bx);
    d.lastShape.hotY = int16_t(r.cx);
    bool same = true;
    // Only the 64 mask bytes are compared; a different hot spot still counts as the registered
    // shape and selects the user's frames.
    for (int i = 0; i < kStandardShapeBytes; ++i) same = same && d.lastShape.masks[i] == d.registeredShape.masks[i];
    if (w.userCursorFlag == 1 && same) {
        w.currentFrame = w.userFrame.get();
        w.frameTick = 0;
    } else {
        ImageFromMasks(d.lastShape.masks, int16_t(r.bx), int16_t(r.cx));
        w.currentFrame = ConvertedFrameAddress();
        w.frameTick = -1;
    }
    SetCursorVisible(1);
}

// Switch bit `bit` of functionFlags: operation 0 clears it, 1 sets it.
void SwitchFlag(uint16_t operation, uint16_t bit) {
    WorkArea& w = Work();
    if (operation == 0) w.functionFlags &= ~bit;
    else if (operation == 1) w.functionFlags |= bit;
}

// Keeps the home inside the current range and reports a correction through AX, which
// SpecialFunction has set to 0: x = 700 in a range of 0 to 639 is stored as 639 with AX = 1.
void HomePoint(Regs& r) {
    WorkArea& w = Work();
    int16_t x = int16_t(r.di), y = int16_t(r.si);
    bool changed = false;
    if (x > w.maxX) { x = w.maxX; changed = true; }
    if (y > w.maxY) { y = w.maxY; changed = true; }
    if (x < w.minX) { x = w.minX; changed = true; }
    if (y < w.minY) { y = w.minY; changed = true; }
    w.homeX = x;
    w.homeY = y;
    if (changed) r.ax = 1;
}

void Line409Control(Regs& r) {
    WorkArea& w = Work();
    GrcgSetting saved;
    switch (r.dx) {
    case 2:
        SaveGrcg(saved);
        // The charger would alter processor accesses to the planes, so it stays off while the mode
        // is entered.
        sys::outp(kGrcgMode, kGrcgOff);
        // Without the two blocks there is nothing to show; the caller learns
        // it from AX = 1 and the mode stays off.
        if (EnterLine409()) w.line409Active = 1;
        else r.ax = 1;
        RestoreGrcg(saved);
        break;
    case 3: SwitchLine409(false); break;
    case 4: r.di = w.line409Active; break;
    case 5: r.di = w.line409Blocks; break;
    default: SwitchFlag(r.dx, kFlagLine409); break;
    }
}

// CX picks the function, DX the operation, and DI and SI carry values both ways. AX starts at 0,
// so the cases below only record trouble: 1 for a value replaced or a mode refused, 2 for an
// unknown function.
void SpecialFunction(Regs& r) {
    WorkArea& w = Work();
    r.ax = 0;
    switch (r.cx) {
    case kSpecialReadSwitches: r.dx = w.functionFlags; break;
    case kSpecialAcceleration:
        if (r.dx == 2) {
            if (r.di >= 1 && r.di <= 9) w.accelDivisor = r.di;
            else { w.accelDivisor = 5; r.ax = 1; }
        } else if (r.dx == 3) {
            r.di = w.accelDivisor;
        } else {
            SwitchFlag(r.dx, kFlagAcceleration);
        }
        break;
    case kSpecialWrapAround: SwitchFlag(r.dx, kFlagWrapAround); break;
    case kSpecialReturning:
        switch (r.dx) {
        case 2: HomePoint(r); break;
        case 3: r.di = uint16_t(w.homeX); r.si = uint16_t(w.homeY); break;
        case 4: w.returnDelay = r.di; break;
        case 5: r.di = w.returnDelay; break;
        default: SwitchFlag(r.dx, kFlagReturning); break;
        }
        break;
    case kSpecialKeyboard: SwitchFlag(r.dx, kFlagKeyboard); break;
    case kSpecialLine409: Line409Control(r); break;
    case kSpecialLoupe:
        WaitIrqIdle();
        // The picture is taken down under the old switch and drawn under the new one, so the
        // screen beneath the loupe is saved before the loupe first covers it.
        SetCursorVisible(0);
        SwitchFlag(r.dx, kFlagLoupe);
        SetCursorVisible(1);
        break;
    case kSpecialCapabilities: r.dx = w.functionMask; break;
    default: r.ax = 2; break;
    }
}

void SetFrame(Regs& r) {
    WorkArea& w = Work();
    WaitIrqIdle();
    SetCursorVisible(0);
    // Only the address is kept, and every draw reads through it, so the caller's frame must stay
    // in memory while it is current. userFrame is untouched; a reset or a new shape replaces this
    // choice.
    w.currentFrame = MakeFar(r.es, r.dx);
    w.frameTick = -1;
    SetCursorVisible(1);
    r.ax = 0;
}

// An unknown BX changes nothing: AX then still holds the private function code, which is not 0,
// and so differs from success.
void PrivateFunction(Regs& r) {
    WorkArea& w = Work();
    switch (r.bx) {
    case kPrivPresence: r.ax = 0; r.bx = kPrivateFunctionCode; break;
    case kPrivVersion: r.ax = 0; r.bx = w.version; r.cx = w.versionLetter; break;
    // Sign-extended, so a count of -1 comes back as FFFFh.
    case kPrivVisibility: r.ax = 0; r.bx = uint16_t(int16_t(w.showCount)); break;
    case kPrivLastKey: r.ax = 0; r.bx = w.lastKeyCode; break;
    case kPrivWorkArea: {
        // This is the address of the live record, not of a copy: what the caller writes there
        // takes effect in the driver.
        FarPtr p = sys::farOf(&w);
        r.ax = 0;
        r.bx = p.seg;
        r.dx = p.off;
        break;
    }
    case kPrivForgetBackground: r.ax = 0; ForgetSavedArea(); break;
    case kPrivSpecialFunction: SpecialFunction(r); break;
    case kPrivSetFrame: SetFrame(r); break;
    case kPrivRemove: RemoveDriver(r); break;
    default: break;
    }
}

}  // namespace

void MouseFunctionHandler(Regs& r) {
    WorkArea& w = Work();
    CountCallForClock();
    // Interrupts are off from here, so the cases below see pointer, button and motion fields that
    // belong together.
    WaitIrqIdle();
    switch (r.ax) {
    case 0x00: Reset(r, true); break;
    case 0x01: SetCursorVisible(1); break;
    case 0x02: SetCursorVisible(0); break;
    case 0x03:
        r.bx = ButtonBits();
        WaitIrqIdle();
        r.cx = uint16_t(w.pointerX);
        r.dx = uint16_t(w.pointerY);
        if (w.functionFlags & kFlagDiFF) r.di = 0x00FF;
        break;
    // Only the stored position changes; the picture stays where it was last drawn until the next
    // draw.
    case 0x04: w.pointerX = int16_t(r.cx); w.pointerY = int16_t(r.dx); break;
    case 0x05: PressOrRelease(r, true); break;
    case 0x06: PressOrRelease(r, false); break;
    case 0x07: SetRange(r.cx, r.dx, w.minX, w.maxX, w.homeX); break;
    case 0x08: SetRange(r.cx, r.dx, w.minY, w.maxY, w.homeY); break;
    case 0x09: SetShape(r); break;
    case 0x0B:
        r.cx = Squared(w.motionX);
        r.dx = Squared(w.motionY);
        // Cleared so that each call reports the motion since the previous one.
        w.motionX = 0;
        w.motionY = 0;
        break;
    case 0x0F: w.mickeyRatioX = int16_t(r.cx); w.mickeyRatioY = int16_t(r.dx); break;
    case 0x21: Reset(r, false); break;
    case kPrivateFunctionCode: PrivateFunction(r); break;
    // Unsupported functions return with the caller's registers unchanged.
    default: break;
    }
}

}  // namespace nezmo
