// The resident driver's operations, shared between its source files.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/cursor_frame.h"
#include "common/private_function.h"
#include "platform/api.h"
#include "platform/program_image.h"

extern const pc98::ProgramImage kNezmoProgram;

namespace nezmo {

// ---- handler addresses in the code window --------------------------------
constexpr uint16_t kMouseEntryOffset = 0x100;
constexpr uint16_t kKeyboardHookOffset = 0x110;
constexpr uint16_t kFunctionHandlerOffset = 0x120;

// ---- installation and removal ----------------------------------------------
int DriverMain(int argc, char** argv);
// The driver's data as it is when the program is loaded.
void LoadDriverData();
bool ResidentPresent();
bool RequestRemoval();
int NameOwnBlock(const char* name, int length);
void InstallHooks();
int RemovalCheck();
// Private sub-function 255: the check, then the memory given back.
void RemoveDriver(Regs& r);
// Prints a '$'-ended text through DOS function 09h.
void PrintMessage(const char* text);

// ---- handlers ------------------------------------------------------------
void MouseInterruptEntry(Regs& r);
void KeyboardHook(Regs& r);
void MouseFunctionHandler(Regs& r);

// ---- motion ----------------------------------------------------------------
void OnMouseInterrupt();

// ---- drawing ---------------------------------------------------------------
void InitArrowFrame(CursorFrame& f);
void InitShapes();
int PixelColour(int x, int y);
void SaveUnder();
// keepLoupe leaves the loupe's saved area and its picture in place, for a
// redraw that draws the loupe again in the same corner.
void RestoreUnder(bool keepLoupe = false);
// Private sub-function 5: the saved area is dropped without being put back.
void ForgetSavedArea();
int DrawCursorImage(int left, int top, FarPtr frame);
// Whether n bytes at p lie clear of the plane bytes drawing writes (the
// first 32 KiB of each plane) and do not wrap in their segment, so that
// reading them ahead gives the bytes a reading between the writes would.
bool ClearOfPlanes(FarPtr p, uint16_t n);
int SetCursorVisible(int show);
void ImageFromMasks(const uint8_t masks[kStandardShapeBytes], int16_t hotX, int16_t hotY);
FarPtr ArrowFrameAddress();
FarPtr ConvertedFrameAddress();
// Frame fields read through far memory (the frame may be anywhere).  The
// delay is inline: every mouse interrupt with the cursor shown reads it.
int16_t FrameHotX(FarPtr frame);
int16_t FrameHotY(FarPtr frame);
inline int16_t FrameDelay(FarPtr frame) { return int16_t(sys::peek16(frame + uint16_t(offsetof(CursorFrame, delay)))); }
int16_t FrameNext(FarPtr frame);
// Waits with interrupts off until no mouse interrupt body runs.
void WaitIrqIdle();
// How often a wait looks at the busy flag before it takes the flag as stale.
constexpr uint16_t kBusyPollLimit = 0xFFFF;
// The system's charger record: copied, then put back into the charger.
struct GrcgSetting {
    uint8_t bytes[5];
};
void SaveGrcg(GrcgSetting& s);
void RestoreGrcg(const GrcgSetting& s);
void LoadTiles(uint8_t colour, uint8_t onBits, uint8_t offBits);

// ---- loupe -----------------------------------------------------------------
int LoupeCorner(int left, int top);
int LoupeCornerX(int corner);
int LoupeCornerY(int corner);
void SampleLoupe(int x, int y);
// The colour sampled for cell (i, j), i the column, j the line.
uint8_t LoupeSample(int i, int j);
void DrawLoupe(int left, int top);
// True when the loupe drawn for a picture at (left, top) may stay on the
// screen through a redraw of the cursor at (x, y) with its picture at
// (newLeft, newTop): same corner, and the pixels sampled lie outside it.
bool LoupeStays(int newLeft, int newTop, int x, int y);

// ---- 409-line display and status line --------------------------------------
bool Line409Ready();
bool EnterLine409();
void LeaveLine409();
void UpdateStatusLine(int x, int y);
void DrawFlagBar(int column, int line, uint8_t colour, int position);
void DrawColourBox(int column, int line, uint8_t colour);
// Enters the mode and shows the pointer position at once (reset, mode key).
void EnterLine409WithPosition();
// Enters the mode as above or leaves it, from outside the mouse interrupt:
// with the charger off, the interrupted program's setting given back after.
void SwitchLine409(bool enter);

}  // namespace nezmo
