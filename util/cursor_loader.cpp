// Option C: a cursor-set file into a "DIVADARO" block for the driver.
// The new set is complete in its block and the driver has been switched to
// it before the block of the previous set is given back; on any failure the
// driver keeps its previous set untouched.
#include "common/cursor_frame.h"
#include "common/private_function.h"
#include "formats/cursor_set_io.h"
#include "common/dos_calls.h"
#include "util/nzmut.h"

namespace {

void WrongFormat(const char* path) {
    rt::printf("%sのファイル形式が違います\n", path);
    rt::printf("NZMC01形式のファイルを準備してください\n");
}
void Unsupported(const char* path) { rt::printf("%sのファイル形式に対応していません\n", path); }
void Broken(const char* path) { rt::printf("%sが壊れている可能性があります\n", path); }

// The comment goes to standard output byte for byte, without its 1Ah.
bool ShowCommentByte(uint8_t byte, void*) {
    if (byte != kCommentEnd) rt::putchar(byte);
    return true;
}

// The count byte keeps the low eight bits of the number of frames: the
// largest set it can stand for bounds the working buffer.
uint32_t MostFrames(uint8_t countByte) {
    uint32_t most = countByte == 0 ? 256u : countByte;
    if (most + 256u <= uint32_t(kMaxCursorFrames)) most += 256u;
    return most;
}

// Reads the set into a far block; returns its segment with the set's size,
// or 0 after a message.
uint16_t ReadSet(rt::File* f, const char* path, uint16_t* setBytes) {
    CursorSetHeader header;
    SetReadResult result = ReadSetHeader(f, header);
    if (result == kSetNotASet) {
        WrongFormat(path);
        return 0;
    }
    if (result != kSetOk) {
        Broken(path);
        return 0;
    }
    rt::printf("ユーザーカーソル登録\n");
    rt::printf("対象ファイル >%s\n", path);
    rt::writeHandle(rt::kStdout, &header, sizeof header);
    rt::printf("\n");

    FrameTableHeader table;
    if (ReadSetComment(f, ShowCommentByte, nullptr) != kSetOk) {
        // The comment ran to the end of the file: its text may not end a line.
        rt::printf("\n");
        Broken(path);
        return 0;
    }
    if (ReadFrameTableHeader(f, table) != kSetOk) {
        Broken(path);
        return 0;
    }
    switch (CheckFrameTableHeader(table)) {
        case kTableOk: break;
        case kTableNotASet: WrongFormat(path); return 0;
        case kTableNoRecordSize: Broken(path); return 0;
        case kTableUnsupported: Unsupported(path); return 0;
        // The driver steps through records of its own frame size only.  A
        // count byte of 0 is the broken-set check, which comes first.
        case kTableOtherRecordSize:
            if (table.count == 0)
                Broken(path);
            else
                Unsupported(path);
            return 0;
    }

    uint32_t room = MostFrames(table.count) * kCursorFrameSize;
    uint16_t frames = rt::farAlloc(room);
    if (frames == 0) {
        rt::printf("メモリーが確保できませんでした.");
        return 0;
    }
    int count = 0;
    if (ReadFrameRecords(f, table, MakeFar(frames, 0), room, &count) != kSetOk) {
        rt::farFree(frames);
        Broken(path);
        return 0;
    }
    uint32_t size = uint32_t(count) * kCursorFrameSize;
    rt::printf("使用メモリー >%ld\n", long(size));
    int fixed = FixFrameSteps(MakeFar(frames, 0), count);
    if (fixed != 0) rt::printf("セットの外へ進むフレーム%d個を先頭へ戻しました.\n", fixed);
    *setBytes = uint16_t(size);
    return frames;
}

// Makes the new block the driver's set.  A driver still showing a frame of
// the old block is moved to the new set's first frame before that block goes.
void HandOver(uint16_t segment) {
    bool hadOld = WorkGet16(WORK_FIELD(cursorBlockOwned)) != 0;
    uint16_t oldSegment = WorkGetFar(WORK_FIELD(userFrame)).seg;
    FarPtr first = MakeFar(segment, 0);
    WorkSetFar(WORK_FIELD(userFrame), first);
    WorkSet16(WORK_FIELD(cursorBlockOwned), 1);
    if (!hadOld) return;
    if (WorkGetFar(WORK_FIELD(currentFrame)).seg == oldSegment) DriverSetFrame(first);
    DosFreeBlock(oldSegment);
}

}  // namespace

int LoadCursorSet(const char* fileName) {
    if (!CompleteFileName(fileName, ".NZM")) return 1;
    const char* path = Nzmut().path;
    rt::File* f = rt::fopen(path, "rb");
    if (f == nullptr) {
        rt::printf("ファイル%sがオープンできませんでした.", path);
        return 1;
    }
    uint16_t size = 0;
    uint16_t set = ReadSet(f, path, &size);
    rt::fclose(f);
    if (set == 0) return 1;

    uint16_t segment = AllocNamedBlock(size, MakeFar(set, 0), "DIVADARO");
    rt::farFree(set);
    if (segment == 0) {
        rt::printf("%s", kDosMemoryFailed);
        return 1;
    }
    HandOver(segment);
    rt::printf("%s", kOk);
    return 0;
}
