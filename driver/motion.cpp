// The mouse interrupt: one sample of the bus mouse (or of the keys standing
// in for it) becomes pointer motion, button records and a redraw.
#include "driver/driver.h"
#include "driver/driver_data.h"
#include "driver/pc98_io.h"

namespace nezmo {

namespace {

// One sample: the counts as the pointer moves by them, and the buttons.
struct Motion {
    int16_t dx, dy;
    uint8_t left, right, middle;
};

uint8_t ReadNibble(uint8_t select) {
    sys::outp(kMousePortC, select);
    return sys::inp(kMousePortA);
}

// Keys held under keyboard control replace the mouse's counts and buttons.
void ApplyKeyboardControl(int8_t& x, int8_t& y, Motion& m) {
    WorkArea& w = Work();
    uint16_t code = w.lastKeyCode;
    for (int k = 0; k < kKeyCodeCount; ++k) {
        if (code == w.keyCodes[k]) w.keyDown[k] = 1;
        else if (code == (w.keyCodes[k] | 0x80)) w.keyDown[k] = 0;
    }
    uint8_t step = uint8_t(w.keyStep);
    x = 0;
    y = 0;
    if (w.keyDown[kKeyUp]) y = int8_t(y - step);
    if (w.keyDown[kKeyDown]) y = int8_t(y + step);
    if (w.keyDown[kKeyRight]) x = int8_t(x + step);
    if (w.keyDown[kKeyLeft]) x = int8_t(x - step);
    m.left = w.keyDown[kKeyLeftButton];
    m.right = w.keyDown[kKeyRightButton];
    m.middle = w.keyDown[kKeyMiddleButton];
}

// A divisor that a caller set to 0 acts as 1: the strongest setting, and
// no division by zero at interrupt time.
int Divisor(int v) { return v == 0 ? 1 : v; }

int Accelerate(int d, unsigned divisor) {
    unsigned magnitude = unsigned(d < 0 ? -d : d);
    unsigned a = magnitude * magnitude / divisor;
    return d < 0 ? -int(a) : int(a);
}

int16_t Scale(int d, int ratio) {
    if (d == 0) return 0;   // a pointer at rest costs no division
    int32_t v = int32_t(d) * 8 / int32_t(Divisor(ratio));
    if (v > 32767) v = 32767;
    if (v < -32768) v = -32768;
    return int16_t(v);
}

int Towards(int from, int to) { return from > to ? -1 : (from < to ? 1 : 0); }

// Press and release records of one button; the position is the unlimited sum.
void Record(uint8_t was, uint8_t now, int x, int y, u16le& pressCount, s16le& pressX, s16le& pressY,
            u16le& releaseCount, s16le& releaseX, s16le& releaseY) {
    if (was == now) return;
    if (now) {
        ++pressCount;
        pressX = int16_t(x);
        pressY = int16_t(y);
    } else {
        ++releaseCount;
        releaseX = int16_t(x);
        releaseY = int16_t(y);
    }
}

int Limit(int v, int lo, int hi) {
    if (v > hi) v = hi;
    if (v < lo) v = lo;
    return v;
}

// The animation step: the frame on show has been up one more interrupt.
void StepAnimation() {
    WorkArea& w = Work();
    w.frameTick += 1;
    FarPtr frame = w.currentFrame;
    if (FrameDelay(frame) == int16_t(w.frameTick)) {
        w.currentFrame = FarPtr{uint16_t(frame.off + FrameNext(frame) * kCursorFrameSize), frame.seg};
        w.frameTick = 0;
    }
}

void Redraw(int x, int y) {
    DriverData& d = Data();
    WorkArea& w = d.work;
    GrcgSetting saved;
    SaveGrcg(saved);
    if (w.line409Active == 1) UpdateStatusLine(x, y);
    sys::outp(kGrcgMode, kGrcgOff);
    FarPtr frame = w.currentFrame;
    int left = x - FrameHotX(frame), top = y - FrameHotY(frame);
    RestoreUnder(LoupeStays(left, top, x, y));
    w.drawnX = int16_t(x);
    w.drawnY = int16_t(y);
    SaveUnder();
    d.colourUnder = uint8_t(PixelColour(x, y));
    SampleLoupe(x, y);
    DrawCursorImage(left, top, frame);
    if (w.line409Active == 1 && Line409Ready()) DrawColourBox(41, 401, d.colourUnder);
    RestoreGrcg(saved);
}

// The counts keep running while their nibbles are read, so the sample
// latches first and reads the four latched nibbles: one consistent snapshot
// of the motion since the previous latch, where the running count read
// nibble by nibble could tear on a carry or lose what the latch zeroes.
// Port C bit 7 is left 0 at the end (installation and the reset leave it 0
// too), so that every sample's first write is the 0 -> 1 change that latches.
void ReadMotion(Motion& m) {
    DriverData& d = Data();
    WorkArea& w = d.work;
    uint8_t yHigh = ReadNibble(kMouseLatch | kSelectYHigh);
    uint8_t yLow = ReadNibble(kMouseLatch | kSelectYLow);
    uint8_t xHigh = ReadNibble(kMouseLatch | kSelectXHigh);
    uint8_t xLow = ReadNibble(kMouseLatch | kSelectXLow);
    int8_t x = int8_t(((xHigh & 0x0F) << 4) | (xLow & 0x0F));
    int8_t y = int8_t(((yHigh & 0x0F) << 4) | (yLow & 0x0F));
    m.left = (yHigh & kLeftUp) ? 0 : 1;
    m.middle = (yHigh & kMiddleUp) ? 0 : 1;
    m.right = (yHigh & kRightUp) ? 0 : 1;

    uint16_t flags = w.functionFlags;
    if ((flags & kFlagKeyboard) && (sys::peek8(kBiosShiftState) & w.shiftMask) == w.shiftMask)
        ApplyKeyboardControl(x, y, m);

    int dx = x, dy = y;
    if (flags & kFlagAcceleration) {
        unsigned divisor = unsigned(Divisor(w.accelDivisor));
        dx = Accelerate(dx, divisor);
        dy = Accelerate(dy, divisor);
    }
    if (flags & kFlagReturning) {
        if (dx == 0 && dy == 0 && !m.left && !m.right && !m.middle) {
            ++d.idleCount;
            if (d.idleCount > w.returnDelay) {
                dx = Towards(w.pointerX, w.homeX);
                dy = Towards(w.pointerY, w.homeY);
                --d.idleCount;
            }
        } else {
            d.idleCount = 0;
        }
    } else {
        d.idleCount = 0;
    }
    m.dx = Scale(dx, w.mickeyRatioX);
    m.dy = Scale(dy, w.mickeyRatioY);
    if (w.swapButtons) {
        uint8_t t = m.left;
        m.left = m.right;
        m.right = t;
    }
    sys::outp(kMousePortC, kMouseRun);
}

}  // namespace

void OnMouseInterrupt() {
    WorkArea& w = Work();
    Motion m;
    ReadMotion(m);
    uint8_t wasLeft = w.leftButton == 1, wasRight = w.rightButton == 1;
    w.leftButton = m.left;
    w.middleButton = m.middle;
    w.rightButton = m.right;

    int newX = w.pointerX + m.dx;
    int newY = w.pointerY + m.dy;
    w.motionX += m.dx;
    w.motionY += m.dy;
    Record(wasLeft, m.left, newX, newY, w.leftPressCount, w.leftPressX, w.leftPressY, w.leftReleaseCount,
           w.leftReleaseX, w.leftReleaseY);
    Record(wasRight, m.right, newX, newY, w.rightPressCount, w.rightPressX, w.rightPressY, w.rightReleaseCount,
           w.rightReleaseX, w.rightReleaseY);

    int minX = w.minX, maxX = w.maxX, minY = w.minY, maxY = w.maxY;
    if (w.functionFlags & kFlagWrapAround) {
        if (newX > maxX) newX = minX;
        if (newY > maxY) newY = minY;
        if (newX < minX) newX = maxX;
        if (newY < minY) newY = maxY;
    } else {
        newX = Limit(newX, minX, maxX);
        newY = Limit(newY, minY, maxY);
    }

    if (w.showCount == 1) {
        StepAnimation();
        if (newX != w.drawnX || newY != w.drawnY || w.frameTick == 0) Redraw(newX, newY);
    } else {
        w.frameTick = 0;
    }
    w.pointerX = int16_t(newX);
    w.pointerY = int16_t(newY);
}

// The bus-mouse interrupt.  The real-mode entry stub saves the registers,
// loads the driver's segment and switches to privateStack; the interrupted
// program's registers, flags and stack come back as they were at the IRET.
void MouseInterruptEntry(Regs&) {
    WorkArea& w = Work();
    DriverData& d = Data();
    sys::cli();
    if (d.interruptEntered == 0) {
        d.interruptEntered = 1;
        w.irqBusy = 1;
        OnMouseInterrupt();
        d.interruptEntered = 0;
    }
    sys::outp(kPicSlaveCommand, kEndOfInterrupt);
    sys::outp(kPicSlaveCommand, kReadInService);
    if (sys::inp(kPicSlaveCommand) == 0) sys::outp(kPicMasterCommand, kEndOfInterrupt);
    w.irqBusy = 0;
}

}  // namespace nezmo
