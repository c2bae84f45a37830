// nzmmk: compiles a cursor-set script and the pictures it names into a
// cursor-set file.  The whole set is built in memory first; the output file
// is created only once every picture has been read.
#include "formats/cursor_picture.h"
#include "formats/cursor_set_io.h"
#include "formats/file_names.h"
#include "platform/program_image.h"
#include "rt/rt.h"
#include "tools/nzmmk/script.h"

namespace {

constexpr int kHeaderTextBytes = 32;  // no header text can reach past this

struct NzmmkData {
    char scriptPath[rt::kMaxPath];
    char outputPath[rt::kMaxPath];
    char commentPath[kMaxLineChars + 1];
    char value[kMaxLineChars + 1];
    char saver[kHeaderTextBytes + 1];
    char user[kHeaderTextBytes + 1];
    char key[24];
};

const char kCannotCompile[] = "\nコンパイルできません\n\n";

int Fail(const char* message) {
    rt::printf("%s", message);
    return 1;
}

int FailCompile(const char* detail) {
    rt::printf("%s%s", kCannotCompile, detail);
    return 1;
}

// Value of a frame key such as "DELAY(%d)=" for frame i, or `absent`.
int16_t FrameNumber(const KeyLineTable& table, NzmmkData& d, const char* format, int i, int16_t absent) {
    rt::snprintf(d.key, sizeof d.key, format, i);
    if (!LookupKey(table, d.key, d.value, sizeof d.value)) return absent;
    return ReadScriptNumber(d.value);
}

FarPtr FrameAt(uint16_t frames, int i) { return rt::farAdvance(MakeFar(frames, 0), uint32_t(i) * kCursorFrameSize); }

// Builds every frame's record from its picture and numbers into the far
// block; 1 when a picture fails.
int BuildFrames(const KeyLineTable& table, NzmmkData& d, uint16_t frames, int count) {
    for (int i = 0; i < count; ++i) {
        CursorFrame f;
        rt::snprintf(d.key, sizeof d.key, "CUR(%d)=", i);
        if (!LookupKey(table, d.key, d.value, sizeof d.value))
            rt::snprintf(d.value, sizeof d.value, "noname%02d.cur", i);
        if (LoadCursorPicture(d.value, f.image) != 0) return 1;
        f.reserved0 = 0;
        f.delay = FrameNumber(table, d, "DELAY(%d)=", i, 1);
        f.hotX = FrameNumber(table, d, "HOT_X(%d)=", i, 0);
        f.hotY = FrameNumber(table, d, "HOT_Y(%d)=", i, 0);
        f.next = FrameNumber(table, d, "NEXT(%d)=", i, 1);
        for (u16le& w : f.reserved1) w = 0;
        sys::copyToFar(FrameAt(frames, i), &f, sizeof f);
    }
    return 0;
}

// True when the output would overwrite a file the set is made from.
bool OutputIsAnInput(const KeyLineTable& table, NzmmkData& d, int count, bool hasComment) {
    if (SameFileName(d.outputPath, d.scriptPath)) return true;
    if (hasComment && SameFileName(d.outputPath, d.commentPath)) return true;
    for (int i = 0; i < count; ++i) {
        rt::snprintf(d.key, sizeof d.key, "CUR(%d)=", i);
        if (!LookupKey(table, d.key, d.value, sizeof d.value))
            rt::snprintf(d.value, sizeof d.value, "noname%02d.cur", i);
        if (SameFileName(d.outputPath, d.value)) return true;
    }
    return false;
}

// A step that leaves the set is compiled as written (the loader makes it
// safe) but named, so that the author can mend the script.
void WarnAboutSteps(uint16_t frames, int count) {
    for (int i = 0; i < count; ++i) {
        int next = int16_t(sys::peek16(FrameAt(frames, i) + uint16_t(offsetof(CursorFrame, next))));
        int target = i + next;
        if (target < 0 || target >= count) rt::printf("WARNING! NEXT(%d)=%d leaves the set\n", i, next);
    }
}

// The set goes to a new file that takes the old one's place only when it
// is whole: a failure never costs the set that stood there.  A comment file
// that cannot be read leaves the header alone where no file stood before.
int WriteSet(NzmmkData& d, const CursorSetHeader& header, bool hasComment, bool addCommentEnd,
             uint16_t frames, int count) {
    // Opened before the new set exists, so that it can never be the new set.
    rt::File* comment = hasComment ? rt::fopen(d.commentPath, "rb") : nullptr;
    rt::File* out = rt::freplacing(d.outputPath, "wb");
    if (out == nullptr) {
        if (comment != nullptr) rt::fclose(comment);
        return Fail("ERROR! nzm file handle\n");
    }
    bool written = WriteSetHeader(out, header) == 0;
    if (written && hasComment) {
        int copied = comment == nullptr ? 1 : CopyCommentFile(out, comment, addCommentEnd);
        if (comment != nullptr) rt::fclose(comment);
        if (copied == 1) {
            rt::freplace(out, rt::kReplaceIfAbsent);
            return Fail("ERROR! cmt file handle\n");
        }
        written = copied == 0;
    } else if (written) {
        written = WriteDefaultComment(out) == 0;
    }
    if (written) written = WriteFrameTable(out, MakeFar(frames, 0), count) == 0;
    if (!written) rt::fclose(out);
    else if (rt::freplace(out) != 0) written = false;
    if (!written) return Fail("ERROR! nzm file write\n");
    rt::printf("コンパイル終了.\n");
    return 0;
}

int Main(int argc, char** argv) {
    NzmmkData& d = sys::ProgramData<NzmmkData>();
    rt::printf("NZMMK version 0.01a by T,K with Kobaru\n");
    if (argc < 2) return Fail("Usage :NZMMK [filename.NZS]\n");

    KeyLineTable table;
    if (!AddDefaultExtension(argv[1], ".NZS", d.scriptPath)) return Fail("ERROR! no nzs file\n");
    ScriptLoadResult loaded = LoadScript(d.scriptPath, table);
    if (loaded == kScriptNoMemory) return Fail("ERROR! not enough memory\n");
    if (loaded != kScriptLoaded) return Fail("ERROR! no nzs file\n");

    if (!LookupKey(table, "VER=", d.value, sizeof d.value)) return FailCompile("<macro \"VER=[n]>\"\n");
    if (rt::strcmp(d.value, "01") != 0) return FailCompile("サポートしていないバージョンです");
    if (!LookupKey(table, "N=", d.value, sizeof d.value)) return FailCompile("<macro \"N=[n]>\"\n");
    int count = ReadScriptNumber(d.value);
    if (count <= 0 || count > kMaxCursorFrames) return FailCompile("<macro \"N=[1-360]>\"\n");

    uint16_t frames = rt::farAlloc(uint32_t(count) * kCursorFrameSize);
    if (frames == 0) return Fail("ERROR! not enough memory\n");

    if (!LookupKey(table, "SAVER=", d.saver, sizeof d.saver)) rt::strcpy(d.saver, "PC98");
    if (!LookupKey(table, "USER=", d.user, sizeof d.user)) {
        const char* env = rt::getenv("USER");
        rt::strncpy(d.user, env != nullptr ? env : ">謎<", kHeaderTextBytes);
        d.user[kHeaderTextBytes] = 0;
    }
    CursorSetHeader header;
    BuildSetHeader(header, d.saver, d.user);

    if (BuildFrames(table, d, frames, count) != 0) return 1;

    bool named = LookupKey(table, "FILENAME=", d.value, sizeof d.value) != 0;
    bool pathOk = named ? AddDefaultExtension(d.value, ".NZM", d.outputPath)
                        : ChangeExtension(d.scriptPath, ".NZM", d.outputPath);
    if (!pathOk) return Fail("ERROR! nzm file handle\n");

    bool hasComment = LookupKey(table, "CMT=", d.commentPath, sizeof d.commentPath) != 0;
    CommentFileCheck comment = hasComment ? CheckCommentFile(d.commentPath) : kCommentFileOk;
    if (comment == kCommentFileEarlyEnd) return Fail("ERROR! cmt file format\n");
    // Opened but not read through: whether it ends with its 1Ah is unknown.
    if (comment == kCommentFileUnreadable && rt::fileExists(d.commentPath))
        return Fail("ERROR! cmt file handle\n");
    if (OutputIsAnInput(table, d, count, hasComment)) return Fail("ERROR! nzm file is an input file\n");

    WarnAboutSteps(frames, count);
    return WriteSet(d, header, hasComment, comment == kCommentFileNoEnd, frames, count);
}

void Entry() { rt::Start(Main); }

}  // namespace

extern const pc98::ProgramImage kNzmmkProgram = {"NZMMK", Entry, sizeof(NzmmkData)};
