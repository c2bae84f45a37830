/*
 * Moves a cursor set between a stream and memory one section per call; each call leaves the stream
 * where the next section starts, which is why their order matters. Readers return a result code,
 * and writers return 0 or a nonzero failure. Frame records pass directly between the stream and
 * far memory, and comments go byte by byte.
 */
#include "formats/cursor_set_io.h"

namespace {

bool WriteAll(rt::File* out, const void* bytes, uint32_t n) {
    return rt::fwrite(bytes, 1, n, out) == n;
}

}  // namespace

SetReadResult ReadSetHeader(rt::File* in, CursorSetHeader& header) {
    size_t got = rt::fread(&header, 1, sizeof header, in);
    // The length test comes first, so the magic is never compared with bytes that were not read.
    // With the right magic, 8 to 31 bytes count as a set that ended early.
    if (got < size_t(kSetMagicBytes) || !SetMagicMatches(header)) return kSetNotASet;
    if (got < sizeof header) return kSetEnded;
    return kSetOk;
}

SetReadResult ReadSetComment(rt::File* in, CommentByteSink sink, void* context) {
    for (;;) {
        int c = rt::fgetc(in);
        if (c == rt::kEof) return kSetEnded;
        if (sink != nullptr && !sink(uint8_t(c), context)) return kSetSinkFailed;
        if (c == kCommentEnd) return kSetOk;
    }
}

SetReadResult ReadFrameTableHeader(rt::File* in, FrameTableHeader& header) {
    if (rt::fread(&header, 1, sizeof header, in) != sizeof header) return kSetEnded;
    return kSetOk;
}

SetReadResult ReadFrameRecords(rt::File* in, const FrameTableHeader& header, FarPtr buffer,
                               uint32_t bufferSize, int* frames) {
    uint32_t size = header.recordSize.get();
    if (size == 0) return kSetEnded;
    // Only whole records get room: a 1000-byte buffer and 176-byte records give 5 records, 880
    // bytes.
    uint32_t maxRecords = bufferSize / size;
    if (maxRecords > uint32_t(kMaxCursorFrames)) maxRecords = kMaxCursorFrames;
    uint32_t room = maxRecords * size;
    uint32_t got = room == 0 ? 0 : rt::freadFar(buffer, room, in);
    // A full buffer does not show whether the file ended there, so one more byte is tried.
    if (got == room && rt::fgetc(in) != rt::kEof) return kSetTooLarge;
    if (got % size != 0) return kSetEnded;
    uint32_t records = got / size;
    int count = FrameCountFromRecords(header.count, records, int(maxRecords));
    if (count < 0) {
        // A count byte of 0 is taken as 256 here. With a count byte of 3, 2 records give kSetEnded
        // and 4 give kSetCountMismatch.
        uint32_t announced = header.count == 0 ? 256u : header.count;
        return records < announced ? kSetEnded : kSetCountMismatch;
    }
    *frames = count;
    return kSetOk;
}

int WriteSetHeader(rt::File* out, const CursorSetHeader& header) {
    return WriteAll(out, &header, sizeof header) ? 0 : 1;
}

int WriteDefaultComment(rt::File* out) {
    return WriteAll(out, kDefaultComment, kDefaultCommentBytes) ? 0 : 1;
}

int WriteFrameTable(rt::File* out, FarPtr frames, int count) {
    FrameTableHeader table = MakeFrameTableHeader(count);
    if (!WriteAll(out, &table, sizeof table)) return 1;
    uint32_t bytes = uint32_t(count) * kCursorFrameSize;
    return rt::fwriteFar(frames, bytes, out) == bytes ? 0 : 1;
}

CommentFileCheck CheckCommentFile(const char* path) {
    rt::File* f = rt::fopen(path, "rb");
    if (f == nullptr) return kCommentFileUnreadable;
    int last = rt::kEof;
    bool early = false;
    for (int c; (c = rt::fgetc(f)) != rt::kEof; last = c) {
        // `last` is still the previous byte here, so a 1Ah counts as early only once another byte
        // follows it. An empty file leaves `last` at kEof and ends as kCommentFileNoEnd.
        if (last == kCommentEnd) early = true;
    }
    // A read that failed is no end of the file: the end mark was not seen.
    bool failed = rt::ferror(f) != 0;
    rt::fclose(f);
    if (failed) return kCommentFileUnreadable;
    if (early) return kCommentFileEarlyEnd;
    return last == kCommentEnd ? kCommentFileOk : kCommentFileNoEnd;
}

int CopyCommentFile(rt::File* out, rt::File* in, bool addEnd) {
    int result = 0;
    for (int c; (c = rt::fgetc(in)) != rt::kEof;) {
        if (rt::fputc(c, out) == rt::kEof) {
            result = 2;
            break;
        }
    }
    if (result == 0 && rt::ferror(in)) result = 1;  // the comment was not read to its end
    if (result == 0 && addEnd && rt::fputc(kCommentEnd, out) == rt::kEof) result = 2;
    return result;
}
