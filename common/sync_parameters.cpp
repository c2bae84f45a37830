/*
 * Holds one row per sync parameter in the order of the SyncParameter enumeration, so one index
 * reaches the name, limits and start values alike.
 */
#include "common/sync_parameters.h"

const SyncParameterInfo kSyncParameters[kSyncParameterCount] = {
    {"I", 0, 1, 0, 0, "SYNC"},
    {"S", 0, 1, 0, 0, "SYNC"},
    {"D", 0, 1, 1, 1, "SYNC"},
    {"F", 0, 1, 1, 1, "SYNC"},
    {"CR", 0, 254, 38, 38, "SYNC"},
    {"HS", 0, 31, 3, 3, "SYNC"},
    {"HFP", 0, 63, 4, 4, "SYNC"},
    {"HBP", 1, 63, 3, 3, "SYNC"},
    {"VS", 1, 31, 8, 8, "SYNC"},
    {"VFP", 1, 63, 7, 7, "SYNC"},
    {"VBP", 0, 63, 25, 16, "SYNC"},
    {"LF", 0, 1023, 400, 409, "SYNC"},
    {"P", 0, 511, 40, 40, "PITCH"},
    {"ZR", 0, 15, 0, 0, "ZOOM"},
    {"L/R", 0, 31, 0, 0, "CSRFORM"},
    {"SAD1", 0, 65535, 0, 0, "SCROLL"},
    {"SL1", 0, 1023, 400, 409, "SCROLL"},
    {"IM1", 0, 1, 0, 0, "SCROLL"},
    {"DAD1", 0, 1, 0, 0, "SCROLL"},
};

// One %u per table row, in the same order; the two must change together.
const char kSyncFilePattern[] = "%u,%u,%u,%u,%u,%u,%u,%u,%u,%u,%u,%u,%u,%u,%u,%u,%u,%u,%u";
