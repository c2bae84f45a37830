// nzmdec: takes a cursor-set file apart into a script, a comment file and one
// picture file per frame, which nzmmk compiles back into the same set.  The
// records are read whole before any picture is written, so a set that ends
// early leaves no pictures behind.
#include "formats/cursor_picture.h"
#include "formats/cursor_set_io.h"
#include "formats/file_names.h"
#include "platform/program_image.h"
#include "rt/rt.h"

namespace {

struct NzmdecData {
    char setPath[rt::kMaxPath];
    char scriptPath[rt::kMaxPath];
    char commentPath[rt::kMaxPath];
    char picturePath[rt::kMaxPath];
    char extension[8];
    char field[20];
};

int Fail(const char* message) {
    rt::printf("%s", message);
    return 1;
}

bool CommentToFile(uint8_t byte, void* context) {
    return rt::fputc(byte, static_cast<rt::File*>(context)) != rt::kEof;
}

// True when the set's own name is one of the names the pieces get (the
// script, the comment, a picture ".000" to ".359"), so that writing a piece
// would destroy the set.
bool NamedLikeAPiece(const char* setPath) {
    char ext[rt::kMaxExt];
    rt::fnsplit(setPath, nullptr, nullptr, nullptr, ext);
    if (rt::stricmp(ext, ".NZS") == 0 || rt::stricmp(ext, ".CMT") == 0) return true;
    int frame = 0;
    for (int i = 1; i <= 3; ++i) {
        if (!rt::isdigit(uint8_t(ext[i]))) return false;
        frame = frame * 10 + (ext[i] - '0');
    }
    return ext[4] == 0 && frame < kMaxCursorFrames;
}

// True when the name of piece `first` or of a later one up to `end` (-2 the
// script, -1 the comment, 0 on the pictures) leads to the set's own file, as
// another name of it would (DOS's true names follow symbolic links).
bool APieceLeadsToTheSet(NzmdecData& d, int first, int end) {
    char* names = static_cast<char*>(rt::malloc(2 * rt::kMaxTrueName));
    if (names == nullptr || !rt::truename(d.setPath, names)) {
        rt::free(names);
        return false;
    }
    char* piece = names + rt::kMaxTrueName;
    bool same = false;
    for (int i = first; i < end && !same; ++i) {
        if (i == -2) rt::strcpy(d.extension, ".NZS");
        else if (i == -1) rt::strcpy(d.extension, ".CMT");
        else rt::snprintf(d.extension, sizeof d.extension, ".%03d", i);
        same = ChangeExtension(d.setPath, d.extension, d.picturePath) && rt::truename(d.picturePath, piece) &&
               rt::strcmp(names, piece) == 0;
    }
    rt::free(names);
    return same;
}

// A header field as a script value: up to a NUL, and also up to a CR, LF or
// 1Ah, which would end the script's line or the script itself.
void FieldValue(const char* field, int width, char* out) {
    HeaderFieldText(field, width, out);
    for (char* c = out; *c != 0; ++c) {
        if (*c == '\r' || *c == '\n' || *c == char(kCommentEnd)) {
            *c = 0;
            break;
        }
    }
}

// Writes the comment file; 0, or 1 after the message.  The comment, even
// whole, takes the place of a comment file of its name only once the whole
// run has succeeded (*held, for Main to replace); one cut short by the end
// of the set is left only where no comment file stood.
int WriteComment(NzmdecData& d, rt::File* in, rt::File** held) {
    rt::File* comment = rt::freplacing(d.commentPath, "wb");
    if (comment == nullptr) return Fail("ERROR! cmt file handle\n");
    SetReadResult copied = ReadSetComment(in, CommentToFile, comment);
    if (copied == kSetOk) {
        *held = comment;
        return 0;
    }
    rt::freplace(comment, rt::kReplaceIfAbsent);
    if (copied == kSetEnded) return Fail("ERROR! broken nzm file\n");
    return Fail("ERROR! cmt file write\n");
}

// Writes the pictures and their script lines from the records in far memory;
// false when a picture could not be written (its message is printed and the
// others still are).
bool WriteFrames(NzmdecData& d, rt::File* script, FarPtr frames, int count) {
    bool allSaved = true;
    for (int i = 0; i < count; ++i) {
        CursorFrame f;
        sys::copyFromFar(&f, rt::farAdvance(frames, uint32_t(i) * kCursorFrameSize), sizeof f);
        rt::snprintf(d.extension, sizeof d.extension, ".%03d", i);
        ChangeExtension(d.setPath, d.extension, d.picturePath);
        if (SaveCursorPicture(f.image, d.picturePath) != 0) allSaved = false;
        rt::fprintf(script, "CUR(%d)=%s\n", i, d.picturePath);
        rt::fprintf(script, "HOT_X(%d)=%d\n", i, int(f.hotX.get()));
        rt::fprintf(script, "HOT_Y(%d)=%d\n", i, int(f.hotY.get()));
        rt::fprintf(script, "NEXT(%d)=%d\n", i, int(f.next.get()));
        rt::fprintf(script, "DELAY(%d)=%d\n", i, int(f.delay.get()));
    }
    return allSaved;
}

// Everything after the script's first three lines; 0 or 1 after the
// message, 2 when the set was taken apart but a picture is missing.
int Decompile(NzmdecData& d, rt::File* in, rt::File* script, rt::File** comment) {
    CursorSetHeader header;
    SetReadResult read = ReadSetHeader(in, header);
    if (read == kSetNotASet) return Fail("ERROR! not NZMC01 file\n");
    if (read != kSetOk) return Fail("ERROR! broken nzm file\n");

    FieldValue(header.user, sizeof header.user, d.field);
    rt::fprintf(script, "USER=%s\n", d.field);
    FieldValue(header.saver, sizeof header.saver, d.field);
    rt::fprintf(script, "SAVER=%s\n", d.field);

    ChangeExtension(d.setPath, ".CMT", d.commentPath);
    rt::fprintf(script, "CMT=%s\n", d.commentPath);
    if (WriteComment(d, in, comment) != 0) return 1;

    FrameTableHeader table;
    if (ReadFrameTableHeader(in, table) != kSetOk) return Fail("ERROR! broken nzm file\n");
    if (CheckFrameTableHeader(table) != kTableOk) return Fail("ERROR! 未対応 nzm file\n");

    uint16_t frames = rt::farAlloc(kMaxSetRecordBytes);
    if (frames == 0) return Fail("ERROR! not enough memory\n");
    int count = 0;
    read = ReadFrameRecords(in, table, MakeFar(frames, 0), kMaxSetRecordBytes, &count);
    if (read != kSetOk) return Fail("ERROR! broken nzm file\n");
    // The pictures' names are known now; none may be another name of the set.
    if (APieceLeadsToTheSet(d, 0, count)) return Fail("ERROR! nzm file has the name of an output file\n");

    rt::fprintf(script, "N=%d\n", count);
    bool allSaved = WriteFrames(d, script, MakeFar(frames, 0), count);
    rt::farFree(frames);
    rt::fprintf(script, "\n;[END]\n");
    return allSaved ? 0 : 2;
}

int Main(int argc, char** argv) {
    NzmdecData& d = sys::ProgramData<NzmdecData>();
    rt::printf("NZMDEC version 0.01b by T,K with Kobaru\n");
    if (argc < 2) return Fail("Usage :NZMDEC [filename.NZM]\n");
    if (!AddDefaultExtension(argv[1], ".NZM", d.setPath)) return Fail("ERROR! no nzm file\n");
    ChangeExtension(d.setPath, ".NZS", d.scriptPath);

    rt::File* in = rt::fopen(d.setPath, "rb");
    if (in == nullptr) return Fail("ERROR! no nzm file\n");
    if (NamedLikeAPiece(d.setPath) || APieceLeadsToTheSet(d, -2, 0)) {
        rt::fclose(in);
        return Fail("ERROR! nzm file has the name of an output file\n");
    }
    // Every piece takes the place of a file of its name only when whole; a
    // script that stops early, as a failure leaves it, stands only where no
    // script stood.
    rt::File* script = rt::freplacing(d.scriptPath, "w");
    if (script == nullptr) {
        rt::fclose(in);
        return Fail("ERROR! nzs file handle\n");
    }
    rt::fprintf(script, "\n;逆コンパイラ<NZMDEC ver0.01b> output data.\n");
    rt::fprintf(script, "VER=01\n");
    rt::fprintf(script, "FILENAME=%s\n", d.setPath);

    rt::File* comment = nullptr;
    int result = Decompile(d, in, script, &comment);
    rt::fclose(in);
    // A failed run replaces no piece that stood before it.
    const rt::ReplaceWhen when = result == 1 ? rt::kReplaceIfAbsent : rt::kReplaceAlways;
    bool commentWritten = comment == nullptr || rt::freplace(comment, when) == 0;
    bool scriptWritten = rt::freplace(script, when) == 0;
    if (result == 1) return result;
    if (!commentWritten) return Fail("ERROR! cmt file write\n");
    if (!scriptWritten) return Fail("ERROR! nzs file write\n");
    // Every other piece is written, but a missing picture leaves the set
    // unfinished: no closing message, and the status says so.
    if (result == 2) return 1;
    rt::printf("逆コンパイル終了.\n");
    return 0;
}

void Entry() { rt::Start(Main); }

}  // namespace

extern const pc98::ProgramImage kNzmdecProgram = {"NZMDEC", Entry, sizeof(NzmdecData)};
