// Console and screen routines shared by the utility and the screen grabber.
#pragma once

// True when an INT 33h mouse driver answers: a reset gives AX = FFFFh and
// BX = 2, and function 3 then returns with AX still 3.  A vector that leads
// nowhere (a bare IRET) gives the registers back and so reads as absent.
bool MouseDriverPresent();

// INT 33h function 1 (show) or 2 (hide).
void ShowMouseCursor(bool show);

// Prints the strings of `table` (ended by a null entry) to standard output;
// after every 19th string asks "more :" on standard error and waits for a key.
void ShowHelpPaged(const char* const* table);

// 640x400 colour graphics through the display BIOS, display blanked, page 0
// shown and written, 16-colour mode; coming from 8 colours, plane 3 of
// page 0 is cleared.  Expects the graphic charger off.
void InitGraphicScreen();

// Back to 8-colour mode, where plane 3 is not there.
void SetEightColours();
