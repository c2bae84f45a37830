// Small screen and keyboard helpers of the editor.
#pragma once

#include <cstdint>

// Text screen: "\033*" clears, "\033[r;cH" places the cursor (both to
// standard error).  A column outside 0-78 or a row outside 0-23 becomes 0.
void ClearTextScreen();
void PlaceCursor(int column, int row);

// Writes a NUL-terminated text straight to the console (DOS direct output),
// bypassing standard output.
void ConsoleWrite(const char* text);

// Waits for a key from the keyboard BIOS; returns scan code x 256 + character.
uint16_t WaitKey();

// Text cursor shape: a full block, or the thin normal cursor.
void SetTextCursorBlock(bool block);

constexpr uint16_t kPlaneBytes409 = 409 * 80;

// One palette entry: index to A8h, red to ACh, green to AAh, blue to AEh.
void SetPaletteEntry(uint8_t index, uint8_t green, uint8_t red, uint8_t blue);
