// The full-screen editor of display sync parameter files (.SNC): the user
// walks the 19 parameters, types values and sees them on a test grid over all
// 409 graphic lines, loads and saves the file.  Screen, palette and display
// are given back at the end.
#pragma once

#include "platform/api.h"
#include "platform/dos_abi/le.h"

// What the editor has taken over while it runs, in the program's near data,
// so that a break (STOP, Ctrl-C) puts screen, palette and display back as
// the editor's end does.
struct EditorBreak {
    uint8_t running;      // the editor has the screens
    uint8_t screenSaved;  // the planes and the palette were saved
    uint8_t eightColours; // the screen found was in 8 colours
    FarField palette;     // the resident palette keeper's table
    u16le planes[4];      // the blocks holding the saved planes
    FarField previous;    // INT 23h before the editor's
};

// Edits the file `fileName` (".SNC" added when it has no extension); always
// returns 0, every failure is shown on screen and waited for.  `onBreak` is
// the program's INT 23h handler for the editor's run, which hands `state`
// (in the program's data) to EditorBroken.
int EditSyncFile(const char* fileName, EditorBreak& state, sys::Handler onBreak);
void EditorBroken(Regs& r, EditorBreak& state);
