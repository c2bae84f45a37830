// The screen cursor grabber's own routines: mouse through INT 33h, the
// rubber box drawn by inverting plane bits, pixels read straight from the
// four graphic planes, and the free numbered file name.
#pragma once

#include <cstdint>

struct MouseReading {
    int x, y;
    bool left, right;
};

// INT 33h function 3; while SHIFT is held the position snaps to multiples
// of 16.
MouseReading ReadMouse();
void SetMouseRange(int minX, int minY, int maxX, int maxY);
void SetMousePosition(int x, int y);
void SetTextDisplay(bool on);

enum PickResult : uint8_t { kPickChosen = 0, kPickCancelled = 1, kPickNoArea = 2 };

// What a choice has changed on the screens while it runs (in NCG's data, so
// that a break can put it back): the text screen is off and the rubber box
// is drawn at (x, y).
struct PickState {
    uint8_t active;    // the text screen is off and the mouse range narrowed
    uint8_t boxShown;  // the box is on the graphic screen
    int16_t x, y, w, h;
};
// Puts back what an interrupted choice changed: the box off the screen, the
// mouse's whole range, the text screen on.
void UndoPick(PickState& state);

// The user moves a w x h box from (x, y) with the mouse: the left button
// chooses (x, y become the box's corner), the right button cancels.  A
// choice starts only once both buttons are up, so a button still held from
// before does not choose at once.
PickResult PickArea(int& x, int& y, int w, int h, PickState& state);

// Colour 0-15 of a screen pixel, -1 off the 640x400 screen.
int ReadScreenPixel(int x, int y);
// Inverts the pixel in the planes of planeMask (bit 0 = A800h ... bit 3 = E000h).
void XorPixel(int x, int y, uint8_t planeMask);
// Inverts the outline of the box; drawing it again restores the screen.
void XorBox(int x1, int y1, int x2, int y2);

// The first i below 10^digits for which `name` with i (digits wide, leading
// zeros) put after its base name cannot be opened; -1 when all exist.  The
// candidate's path goes to `out` (rt::kMaxPath bytes).
int FindFreeNumberedName(const char* name, int digits, char* out);
