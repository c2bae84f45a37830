/*
 * Builds and checks the fixed parts of a cursor set in memory, without touching a file. A writer
 * gets its 32-byte header and frame table header here; a reader has the same fields checked, then
 * derives the true frame count from the records it found. Once the records are in far memory,
 * their animation steps can be corrected in place.
 */
#include "formats/cursor_set.h"

#include "rt/rt.h"

const char kSetMagic[kSetMagicBytes + 1] = "NZMC01  ";
const char kDefaultComment[] = "NZM Maker V0.01A\x1A";
// The array also holds the closing NUL, which is not part of the 17 bytes of the comment.
static_assert(sizeof(kDefaultComment) == kDefaultCommentBytes + 1);

namespace {

constexpr int kHeaderBytes = int(sizeof(CursorSetHeader));
constexpr int kSaverAt = int(offsetof(CursorSetHeader, saver));
constexpr int kUserAt = int(offsetof(CursorSetHeader, user));

// Copies a text into the header from byte `at`, dropping what passes its end.
void PutText(char* bytes, int at, const char* text) {
    for (int i = at; i < kHeaderBytes && *text != 0; ++i) bytes[i] = *text++;
}

bool StepLeaves(int16_t next, int index, int count) {
    int target = index + int(next);
    return target < 0 || target >= count;
}

}  // namespace

void BuildSetHeader(CursorSetHeader& header, const char* saver, const char* user) {
    char* bytes = reinterpret_cast<char*>(&header);
    for (int i = 0; i < kHeaderBytes; ++i) bytes[i] = ' ';
    // The last two magic bytes are spaces, which the fill has already put there.
    for (int i = 0; i < 6; ++i) bytes[i] = kSetMagic[i];
    PutText(bytes, kSaverAt, saver);
    // USER goes in second, so it wins where a long SAVER text reaches byte 13.
    PutText(bytes, kUserAt, user);
}

bool SetMagicMatches(const CursorSetHeader& header) {
    for (int i = 0; i < kSetMagicBytes; ++i) {
        if (header.magic[i] != kSetMagic[i]) return false;
    }
    return true;
}

void HeaderFieldText(const char* field, int width, char* out) {
    int n = 0;
    while (n < width && field[n] != 0) {
        out[n] = field[n];
        ++n;
    }
    out[n] = 0;
}

FrameTableHeader MakeFrameTableHeader(int frames) {
    FrameTableHeader h{};
    // Only the low eight bits fit: 300 frames are stored as 44, and 256 as 0.
    h.count = uint8_t(frames);
    h.recordSize = kCursorFrameSize;
    return h;
}

FrameTableCheck CheckFrameTableHeader(const FrameTableHeader& header) {
    if (header.zero[0] != 0) return kTableNotASet;
    if (header.zero[1] != 0 || header.zero[2] != 0 || header.tail[0] != 0 || header.tail[1] != 0)
        return kTableUnsupported;
    if (header.recordSize.get() == 0) return kTableNoRecordSize;
    if (header.recordSize.get() != kCursorFrameSize) return kTableOtherRecordSize;
    return kTableOk;
}

int FrameCountFromRecords(uint8_t countByte, uint32_t records, int maxRecords) {
    if (records == 0 || records > uint32_t(maxRecords)) return -1;
    // With a count byte of 44, 300 records pass (300 - 256 = 44) but 301 do not.
    if ((records & 0xFFu) != countByte) return -1;
    return int(records);
}

int FixFrameSteps(FarPtr frames, int count) {
    int changed = 0;
    for (int i = 0; i < count; ++i) {
        FarPtr next = rt::farAdvance(frames, uint32_t(i) * kCursorFrameSize + offsetof(CursorFrame, next));
        if (!StepLeaves(int16_t(sys::peek16(next)), i, count)) continue;
        // A step of -i from frame i lands on frame 0. In a set of 4, frame 3 with step 1 would
        // reach frame 4, so its step becomes -3.
        sys::poke16(next, uint16_t(-i));
        ++changed;
    }
    return changed;
}
