// The 19 display sync parameters of a .SNC file: their names, accepted range,
// the driver's start values for 400 and 409 lines and the controller command
// each belongs to.  Shared by the file loader and the sync parameter editor so
// both check the same ranges.
#pragma once

#include <cstdint>

#include "common/workarea.h"

struct SyncParameterInfo {
    const char* name;       // as printed, e.g. "HBP"
    uint16_t min;
    uint16_t max;
    uint16_t start400;      // also the editor's PC-9801 default value
    uint16_t start409;
    const char* group;      // controller command: "SYNC", "PITCH", ...
};

extern const SyncParameterInfo kSyncParameters[kSyncParameterCount];

// The printf pattern a .SNC file is written with and read back with.
extern const char kSyncFilePattern[];

// True when value lies within the parameter's range.
inline bool SyncValueInRange(int index, unsigned value) {
    return value >= kSyncParameters[index].min && value <= kSyncParameters[index].max;
}
