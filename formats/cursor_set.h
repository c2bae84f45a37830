// The cursor-set file: a 32-byte header, a comment ending with its first 1Ah,
// an 8-byte frame table header, then the frame records back to back with
// nothing after the last one.  The records are the driver's own CursorFrame
// bytes, so a loader copies them without conversion.
//
// This header holds the records and the rules that need no file; the reading
// and writing in file order is in formats/cursor_set_io.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/cursor_frame.h"
#include "platform/api.h"
#include "platform/dos_abi/le.h"

constexpr uint8_t kCommentEnd = 0x1A;
constexpr int kSetMagicBytes = 8;
extern const char kSetMagic[kSetMagicBytes + 1];    // "NZMC01  "
extern const char kDefaultComment[];                // "NZM Maker V0.01A" and 1Ah
constexpr int kDefaultCommentBytes = 17;

// Space-padded ASCII, no NUL anywhere.
struct CursorSetHeader {
    char magic[8];      // 0  "NZMC01  "
    char saver[4];      // 8  SAVER text
    char gap;           // 12 space (a longer SAVER text runs on here)
    char user[18];      // 13 USER text
    char end;           // 31 space
};
static_assert(sizeof(CursorSetHeader) == 32);
static_assert(offsetof(CursorSetHeader, saver) == 8);
static_assert(offsetof(CursorSetHeader, user) == 13);

struct FrameTableHeader {
    uint8_t zero[3];    // 0  0, 0, 0
    uint8_t count;      // 3  number of frames, low eight bits
    u16le recordSize;   // 4  bytes per frame record: 176
    uint8_t tail[2];    // 6  0, 0
};
static_assert(sizeof(FrameTableHeader) == 8);
static_assert(offsetof(FrameTableHeader, count) == 3);
static_assert(offsetof(FrameTableHeader, recordSize) == 4);

// Starts from 32 spaces, puts the magic, then the SAVER text from byte 8 and
// the USER text from byte 13 (each up to its NUL, cut at byte 31).
void BuildSetHeader(CursorSetHeader& header, const char* saver, const char* user);
bool SetMagicMatches(const CursorSetHeader& header);

// A header field as text: its bytes up to a NUL, then a NUL (out holds
// width + 1 bytes).
void HeaderFieldText(const char* field, int width, char* out);

// The table header of a set of `frames` records of 176 bytes.
FrameTableHeader MakeFrameTableHeader(int frames);

// What a reader makes of a table header, in the order the checks are made.
enum FrameTableCheck : uint8_t {
    kTableOk = 0,
    kTableNotASet,          // byte 0 is not 0
    kTableUnsupported,      // one of bytes 1, 2, 6, 7 is not 0
    kTableNoRecordSize,     // record size 0
    kTableOtherRecordSize,  // a record size other than 176
};
FrameTableCheck CheckFrameTableHeader(const FrameTableHeader& header);

// The count byte keeps only the low eight bits of the number of frames, so
// the number is taken from the records that follow: `records` whole records
// stand for a set when there is at least one, their number agrees with the
// count byte in its low eight bits and there are at most `maxRecords`.
// Returns the number of frames, or -1.
int FrameCountFromRecords(uint8_t countByte, uint32_t records, int maxRecords);

// The driver steps from frame i to frame i + next.  Makes every step that
// leaves the set of `count` records in far memory lead back to frame 0, so
// that the driver never reads outside it; returns the number of frames changed.
int FixFrameSteps(FarPtr frames, int count);
