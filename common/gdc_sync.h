// Programs the graphic display controller with a table of 19 display sync
// parameters (I, S, D, F, CR, HS, HFP, HBP, VS, VFP, VBP, LF, P, ZR, L/R,
// SAD1, SL1, IM1, DAD1).  Shared by the driver's 409-line mode and the
// utility's sync parameter editor.
#pragma once

#include <cstdint>

#include "common/workarea.h"

enum SyncParameter : int {
    kSyncI, kSyncS, kSyncD, kSyncF, kSyncCR, kSyncHS, kSyncHFP, kSyncHBP, kSyncVS, kSyncVFP,
    kSyncVBP, kSyncLF, kSyncP, kSyncZR, kSyncLR, kSyncSAD1, kSyncSL1, kSyncIM1, kSyncDAD1,
};

// Waits for an idle controller, blanks the display, waits for the start of a
// vertical retrace, sends SYNC, PITCH, ZOOM, CSRFORM and the scroll area,
// waits for the end of the retrace and turns the display on.
void ApplySyncTable(const uint16_t table[kSyncParameterCount]);

// Display on (start) or blanked, through the controller, with bit 7 of BIOS
// byte 054Ch kept in step as INT 18h AH=40h/41h keep it: a BIOS that sets
// the display from that byte at a later AH=42h then keeps what was chosen.
void SetGraphicDisplayEnable(bool on);

// The clock switch that goes before every ApplySyncTable: 82h then 84h to
// the mode register (2.5 MHz controllers) and bit 2 of BIOS byte 054Dh cleared.
void SelectSlowGdcClock();
