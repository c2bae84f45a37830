// The editor's graphic screen: the planes over all 409 lines, the test grid
// and the copy of the screen kept while the editor runs.
#pragma once

#include <cstdint>

// Clears the four planes over 409 lines (colour 0).
void ClearPlanes409();

// Box outlines in colour 15: 8 x 8 boxes of 80 x 50 pixels and a ninth row
// from line 400 that only the 409-line display shows.  Every byte of the
// 409 lines is written: the rest of the screen is colour 0.
void DrawTestGrid();

// The first 409 lines of the four planes, one far block per plane (segment,
// 0 when not held).
struct ScreenCopy {
    uint16_t planes[4];
};

// Takes the four buffers; on a shortage releases what it got and returns false.
bool AllocateScreenCopy(ScreenCopy& copy);
void FreeScreenCopy(ScreenCopy& copy);
void SaveScreen(const ScreenCopy& copy);
// Puts back the first `planes` planes (3 for a screen saved in 8 colours,
// whose plane 3 could not be read).
void RestoreScreen(const ScreenCopy& copy, int planes);
