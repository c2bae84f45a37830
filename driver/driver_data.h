// The driver's one state record: everything the resident driver keeps lives
// in this object, placed in its own near data (sys::ProgramData), so that the
// WorkArea other programs reach by its far address is bytes of the driver's
// own memory block.  Every member is byte-sized (platform/dos_abi/le.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/cursor_frame.h"
#include "common/workarea.h"
#include "platform/api.h"
#include "platform/dos_abi/le.h"

namespace nezmo {

// An application cursor shape as function 9 gives it: screen and cursor
// masks, then the hot spot.
struct Shape {
    uint8_t masks[kStandardShapeBytes];
    s16le hotX;
    s16le hotY;
};
static_assert(sizeof(Shape) == 68);

constexpr int kCursorSaveBytes = 16 * 3;   // 16 rows of 3 bytes
constexpr int kLoupeSaveBytes = 56 * 7;    // 56 rows of 7 bytes
constexpr int kLoupeCells = 7;              // the loupe shows 7 x 7 pixels
constexpr int kPrivateStackBytes = 512;
constexpr int kMessageBytes = 80;

struct DriverData {
    WorkArea work;                          // the shared record
    CursorFrame arrowFrame;                 // built-in arrow
    CursorFrame convertedFrame;             // function 9's picture
    Shape lastShape;                        // last shape an application gave
    Shape registeredShape;                  // the shape mode key 4 registered
    uint8_t cursorSave[4][kCursorSaveBytes];  // screen under the cursor, per plane
    uint8_t loupeSave[4][kLoupeSaveBytes];    // screen under the loupe, per plane
    s16le savedLeft;                        // picture left/top of the saved area
    s16le savedTop;
    uint8_t savedCorner;                    // loupe corner of the saved area
    uint8_t loupeSaved;                     // the loupe's area is in loupeSave
    uint8_t cursorPlanes;                   // planes in cursorSave: 3 when saved in 8 colours
    uint8_t loupePlanes;                    // planes in loupeSave
    // The pixels around the pointer, line by line: each plane's byte of
    // the line, its first pixel in the top bit (plane 0 first).
    uint8_t loupeLines[kLoupeCells][4];
    uint8_t colourUnder;                    // colour at the pointer
    u16le idleCount;                        // quiet interrupts, returning cursor
    u16le interruptEntered;                 // the mouse interrupt body is running
    u16le clockCalls;                       // INT 33h calls since the last clock reading
    FarField previousKeyboard;              // vectors before installation
    FarField previousMouse;
    FarField previousFunctions;
    u16le ownVectors[6];                    // 09h, 15h, 33h: segment, offset each
    u16le syncCopy[kSyncParameterCount];    // table last sent to the display controller
    uint8_t clockBytes[6];                  // calendar BIOS reading (BCD)
    char message[kMessageBytes];            // '$' text handed to DOS
    uint8_t privateStack[kPrivateStackBytes];  // the mouse interrupt's own stack
};

inline DriverData& Data() { return sys::ProgramData<DriverData>(); }
inline WorkArea& Work() { return Data().work; }

}  // namespace nezmo
