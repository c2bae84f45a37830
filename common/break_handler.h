// A program that switches the screens (text off, a rubber box drawn) puts
// them back when STOP or Ctrl-C breaks it, as its normal end would: it
// takes INT 23h for its run, does its restoring there, and then leaves the
// decision to the handler that was there before (DOS's ends the program;
// DOS puts that handler back when the program ends).
#pragma once

#include <cstdint>

#include "platform/api.h"

// Binds `handler` at own-segment:`offset` to INT 23h; returns the vector it
// replaced, for BreakGoesOn.
FarPtr TakeBreak(uint16_t offset, sys::Handler handler);

// The end of a break handler: the previous handler decides (none: the
// program ends).
void BreakGoesOn(Regs& r, FarPtr previous);
