// The resident driver's state record, 268 bytes.  Two separately built
// programs (the driver and the utility) address it by offset, so its layout
// is fixed: fields back to back, numbers little-endian.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/dos_abi/le.h"

constexpr int kSyncParameterCount = 19;
constexpr int kKeyCodeCount = 7;
constexpr int kModeKeyCount = 5;

// Index into keyCodes / keyDown.
enum KeyRole : int { kKeyUp, kKeyDown, kKeyLeft, kKeyRight, kKeyLeftButton, kKeyRightButton, kKeyMiddleButton };

struct WorkArea {
    char signature[8];                      // 00h "NEZMO" + 3 NUL
    char credit[20];                        // 08h credit text + 2 NUL
    u16le version;                          // 1Ch 4, shown as 0.04
    uint8_t versionLetter;                  // 1Eh 'G'
    s16le pointerX;                         // 1Fh
    s16le pointerY;                         // 21h
    s16le leftButton;                       // 23h 1 while held
    s16le middleButton;                     // 25h
    s16le rightButton;                      // 27h
    s16le minX;                             // 29h range
    s16le minY;                             // 2Bh
    s16le maxX;                             // 2Dh
    s16le maxY;                             // 2Fh
    s16le drawnX;                           // 31h where the picture was last drawn
    s16le drawnY;                           // 33h
    s16le homeX;                            // 35h home of the returning cursor
    s16le homeY;                            // 37h
    s16le motionX;                          // 39h deltas since function 0Bh
    s16le motionY;                          // 3Bh
    s16le leftReleaseX;                     // 3Dh
    s16le leftReleaseY;                     // 3Fh
    s16le rightReleaseX;                    // 41h
    s16le rightReleaseY;                    // 43h
    s16le leftPressX;                       // 45h
    s16le leftPressY;                       // 47h
    s16le rightPressX;                      // 49h
    s16le rightPressY;                      // 4Bh
    u16le leftReleaseCount;                 // 4Dh
    u16le rightReleaseCount;                // 4Fh
    u16le leftPressCount;                   // 51h
    u16le rightPressCount;                  // 53h
    s16le mickeyRatioX;                     // 55h delta scaled by 8 / ratio
    s16le mickeyRatioY;                     // 57h
    u16le lastKeyCode;                      // 59h last code the keyboard hook saw
    u16le keyStep;                          // 5Bh pixels per interrupt for a held key (low byte)
    u16le functionFlags;                    // 5Dh special-function switches
    u16le functionMask;                     // 5Fh special functions this driver has
    u16le returnDelay;                      // 61h idle interrupts before returning home
    u16le accelDivisor;                     // 63h 1..9
    s16le frameTick;                        // 65h interrupts the frame has shown; -1 redraws
    u16le driverPsp;                        // 67h owner of the driver's blocks
    u16le cursorBlockOwned;                 // 69h a cursor-set block is held
    uint8_t reserved6B[8];                  // 6Bh
    uint8_t interruptRate;                  // 73h 0 120 Hz, 1 60, 2 30, 3 15
    uint8_t reserved74;                     // 74h
    uint8_t swapButtons;                    // 75h left and right exchanged
    uint8_t utilityBytes[3];                // 76h the utility's alone
    int8_t showCount;                       // 79h drawn only while 1
    uint8_t irqBusy;                        // 7Ah mouse interrupt body running
    uint8_t residentFlag;                   // 7Bh
    uint8_t userCursorFlag;                 // 7Ch resets select userFrame
    FarField currentFrame;                  // 7Dh frame on show
    FarField userFrame;                     // 81h first frame of the user's set
    FarField defaultFrame;                  // 85h the built-in arrow
    FarField registeredShape;               // 89h 64 mask bytes + hot spot
    uint8_t keyCodes[kKeyCodeCount];        // 8Dh up, down, left, right, left/right/middle button
    uint8_t shiftMask;                      // 94h shift bits that must be held
    uint8_t keyDown[kKeyCodeCount];         // 95h 1 while the key is held
    uint8_t reserved9C;                     // 9Ch
    u16le sync400[kSyncParameterCount];     // 9Dh display parameters for 400 lines
    u16le sync409[kSyncParameterCount];     // C3h display parameters for 409 lines
    u16le modeKeys[kModeKeyCount];          // E9h mode keys 1-5
    u16le clockFresh;                       // F3h a clock reading waits to be shown
    u16le clockInterval;                    // F5h INT 33h calls between readings
    u16le reservedF7;                       // F7h
    uint8_t clockYear;                      // F9h year of the century
    uint8_t clockMonth;                     // FAh
    uint8_t clockDay;                       // FBh
    uint8_t clockHour;                      // FCh
    uint8_t clockMinute;                    // FDh
    uint8_t clockSecond;                    // FEh
    uint8_t line409Active;                  // FFh 409-line display on
    uint8_t line409Blocks;                  // 100h the two 409-line blocks are held
    uint8_t indicatorColours[2];            // 101h colour of a switch off, on
    FarField fontBuffer;                    // 103h "RARUVARO" block, 288 bytes
    FarField lineBuffer;                    // 107h "NEZMO409" block, 2880 bytes
    uint8_t backgroundSaved;                // 10Bh screen under the cursor saved
};

static_assert(sizeof(WorkArea) == 268);
static_assert(offsetof(WorkArea, version) == 0x1C);
static_assert(offsetof(WorkArea, pointerX) == 0x1F);
static_assert(offsetof(WorkArea, mickeyRatioX) == 0x55);
static_assert(offsetof(WorkArea, lastKeyCode) == 0x59);
static_assert(offsetof(WorkArea, functionFlags) == 0x5D);
static_assert(offsetof(WorkArea, frameTick) == 0x65);
static_assert(offsetof(WorkArea, driverPsp) == 0x67);
static_assert(offsetof(WorkArea, interruptRate) == 0x73);
static_assert(offsetof(WorkArea, showCount) == 0x79);
static_assert(offsetof(WorkArea, currentFrame) == 0x7D);
static_assert(offsetof(WorkArea, registeredShape) == 0x89);
static_assert(offsetof(WorkArea, keyCodes) == 0x8D);
static_assert(offsetof(WorkArea, shiftMask) == 0x94);
static_assert(offsetof(WorkArea, keyDown) == 0x95);
static_assert(offsetof(WorkArea, sync400) == 0x9D);
static_assert(offsetof(WorkArea, sync409) == 0xC3);
static_assert(offsetof(WorkArea, modeKeys) == 0xE9);
static_assert(offsetof(WorkArea, clockFresh) == 0xF3);
static_assert(offsetof(WorkArea, clockYear) == 0xF9);
static_assert(offsetof(WorkArea, line409Active) == 0xFF);
static_assert(offsetof(WorkArea, line409Blocks) == 0x100);
static_assert(offsetof(WorkArea, indicatorColours) == 0x101);
static_assert(offsetof(WorkArea, fontBuffer) == 0x103);
static_assert(offsetof(WorkArea, lineBuffer) == 0x107);
static_assert(offsetof(WorkArea, backgroundSaved) == 0x10B);

// Sizes of the blocks the utility gives the driver.
constexpr uint16_t kLineBufferBytes = 2880;  // 4 planes x 9 lines x 80 bytes
constexpr uint16_t kFontBufferBytes = 288;   // 10 digit glyphs x 28 bytes (+ 8 unused)
constexpr uint16_t kStatusAreaOffset = 32000; // line 400 in a plane
constexpr uint16_t kStatusPlaneBytes = 720;   // 9 lines x 80 bytes

// The record as the driver holds it when loaded (before installation sets
// its frame pointers and PSP).  The driver starts from it; the utility keeps
// it as its start-up copy for the version check and the reset option.
void FillWorkAreaStartValues(WorkArea& w);
