// Reading and writing the 19 numbers of a .SNC file for the editor.
#pragma once

#include <cstdint>

#include "common/workarea.h"

// Reads the file into values.  Returns -1 when it cannot be opened, else the
// count of numbers read (0-19) and values is replaced: numbers not read and
// numbers outside their range take the PC-9801 default value.
int ReadSyncValues(const char* path, uint16_t values[kSyncParameterCount]);

// Writes the 19 values on one line without a line end into a new file that
// takes the place of an old one only when whole; false when it could not be
// created, written or put in place (an old file then stays as it was).
bool WriteSyncValues(const char* path, const uint16_t values[kSyncParameterCount]);

// The PC-9801 default values (the driver's 400-line start values).
void SetDefaultSyncValues(uint16_t values[kSyncParameterCount]);
