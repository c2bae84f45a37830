/*
 * Converts between the array of sync values and a line of text, with one pattern constant shared
 * by reading and writing. Reading fills each place that has no usable number with its default, so
 * a file that opens leaves no gap.
 */
#include "util/editor/sync_file.h"

#include "common/sync_parameters.h"
#include "rt/rt.h"

void SetDefaultSyncValues(uint16_t values[kSyncParameterCount]) {
    for (int i = 0; i < kSyncParameterCount; ++i) values[i] = kSyncParameters[i].start400;
}

int ReadSyncValues(const char* path, uint16_t values[kSyncParameterCount]) {
    rt::File* f = rt::fopen(path, "rt");
    if (f == nullptr) return -1;
    unsigned v[kSyncParameterCount] = {};
    int n = rt::fscanf(f, kSyncFilePattern, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9],
                       &v[10], &v[11], &v[12], &v[13], &v[14], &v[15], &v[16], &v[17], &v[18]);
    rt::fclose(f);
    // An empty file makes fscanf return a negative EOF; it counts as 0 numbers, since -1 is kept
    // for a failed open.
    if (n < 0) n = 0;
    for (int i = 0; i < kSyncParameterCount; ++i) {
        // The range is tested before the cut to 16 bits, where 65537 would pass as 1. With five
        // numbers read, places 5 to 18 take their defaults.
        values[i] = i < n && SyncValueInRange(i, v[i]) ? uint16_t(v[i]) : kSyncParameters[i].start400;
    }
    return n;
}

// The new file takes the old one's place only when whole.
bool WriteSyncValues(const char* path, const uint16_t values[kSyncParameterCount]) {
    rt::File* f = rt::freplacing(path, "wt");
    if (f == nullptr) return false;
    const uint16_t* v = values;
    rt::fprintf(f, kSyncFilePattern, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11], v[12],
                v[13], v[14], v[15], v[16], v[17], v[18]);
    return rt::freplace(f) == 0;
}
