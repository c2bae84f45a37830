// Reading and writing a cursor-set file in its order: header, comment up to
// and including its 1Ah, frame table header, records.  Every program that
// reads or writes a set goes through these, so they agree on one rule for
// the frame count (see FrameCountFromRecords) and on what a set that ends
// early is.
//
// A reader, in order:
//   ReadSetHeader -> ReadSetComment -> ReadFrameTableHeader
//   -> CheckFrameTableHeader (cursor_set.h) -> ReadFrameRecords
// A writer:
//   WriteSetHeader -> comment (WriteDefaultComment or CopyCommentFile)
//   -> WriteFrameTable
#pragma once

#include <cstdint>

#include "formats/cursor_set.h"
#include "rt/rt.h"

enum SetReadResult : uint8_t {
    kSetOk = 0,
    kSetNotASet,        // fewer than 8 bytes, or not the magic
    kSetEnded,          // the file ends inside the header, comment, table header or records
    kSetCountMismatch,  // the records that follow disagree with the count byte
    kSetTooLarge,       // more records follow than the buffer (or a set) can hold
    kSetSinkFailed,     // the comment's receiver gave up
};

// The 32-byte header, its magic checked.
SetReadResult ReadSetHeader(rt::File* in, CursorSetHeader& header);

// Hands every comment byte to `sink`, the closing 1Ah included, and stops
// after it.  A null sink skips the comment.
using CommentByteSink = bool (*)(uint8_t byte, void* context);
SetReadResult ReadSetComment(rt::File* in, CommentByteSink sink, void* context);

SetReadResult ReadFrameTableHeader(rt::File* in, FrameTableHeader& header);

// Reads every remaining byte as records of the header's size (which must not
// be 0) into far memory at `buffer` and sets `*frames` to their number.  The file must end
// with the last whole record, and that number must agree with the count byte
// (FrameCountFromRecords); at most kMaxCursorFrames records, and no more than
// `bufferSize` bytes are ever stored.
SetReadResult ReadFrameRecords(rt::File* in, const FrameTableHeader& header, FarPtr buffer,
                               uint32_t bufferSize, int* frames);

// Bytes a buffer needs for the largest set of 176-byte records.
constexpr uint32_t kMaxSetRecordBytes = uint32_t(kMaxCursorFrames) * kCursorFrameSize;

// Writers: 0 when every byte went out, 1 otherwise (nothing printed).
int WriteSetHeader(rt::File* out, const CursorSetHeader& header);
int WriteDefaultComment(rt::File* out);
// The table header and `count` records from far memory.
int WriteFrameTable(rt::File* out, FarPtr frames, int count);

// A comment file must end with 1Ah and hold no other 1Ah.  One whose only
// fault is a missing final 1Ah is taken with the 1Ah added.
enum CommentFileCheck : uint8_t {
    kCommentFileOk = 0,
    kCommentFileNoEnd,      // good, but the 1Ah must be added
    kCommentFileUnreadable, // cannot be opened or read
    kCommentFileEarlyEnd,   // bytes follow its first 1Ah
};
CommentFileCheck CheckCommentFile(const char* path);
// Copies the open comment file `in` to `out` to its end, adding the final
// 1Ah when `addEnd`.  0 on success; 1 when it cannot be read; 2 when a byte
// cannot be written.  The caller opens it before it creates `out`: a name
// DOS makes up for `out` may be the very name of a comment file that is not
// there, which would otherwise open `out` itself.
int CopyCommentFile(rt::File* out, rt::File* in, bool addEnd);
