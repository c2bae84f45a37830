// The full-screen editor of display sync parameter files (.SNC): the user
// walks the 19 parameters, types values and sees them on a test grid over all
// 409 graphic lines, loads and saves the file.  Screen, palette and display
// are given back at the end.
#pragma once

// Edits the file `fileName` (".SNC" added when it has no extension); always
// returns 0, every failure is shown on screen and waited for.
int EditSyncFile(const char* fileName);
