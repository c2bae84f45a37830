// Buffered files on DOS handles.  Each open file is an entry of the table
// in the runtime's near area; DOS reads into and writes from the entry's
// own buffer.  Text mode turns CR LF into LF and stops at a Ctrl-Z when
// reading, and writes LF as CR LF.
#include "platform/dos_abi/errors.h"
#include "rt/format.h"
#include "rt/state.h"

namespace rt {
namespace detail {

namespace {

// Only text mode looks for this byte; a file opened with 'b' passes it through as data.
constexpr uint8_t kCtrlZ = 0x1A;

// Compares the pointer with the table's entries before any flag is read, so a stray pointer is
// never dereferenced. A pointer to an entry that was closed fails too, because fclose clears its
// flags.
bool Valid(File* f) {
    if (!f) return false;
    State& s = St();
    for (int i = 0; i < kMaxFiles; ++i)
        if (f == &s.files[i]) return (f->flags & kFileOpen) != 0;
    return false;
}

// Refills an empty read buffer. End of file and error are sticky: once either flag is set, DOS is
// not asked again. True means at least one byte lies at pos 0, which RawGet and the block loops of
// fread and freadFar rely on.
bool Fill(File* f) {
    if (f->flags & (kFileEof | kFileError)) return false;
    bool failed = false;
    uint16_t n = DosReadNear(f->handle, sys::nearOffset(f->buf), kFileBufferSize, &failed);
    f->pos = 0;
    f->len = n;
    if (failed) f->flags |= kFileError;
    else if (n == 0) f->flags |= kFileEof;
    return n > 0;
}

// The next byte with no text conversion, refilling when the buffer is used up. The byte taken
// stays in buf just before pos, which lets FileGet step back by one.
int RawGet(File* f) {
    if (f->pos >= f->len && !Fill(f)) return kEof;
    return f->buf[f->pos++];
}

bool RawPut(File* f, uint8_t c) {
    if (f->flags & kFileError) return false;
    // A full buffer is written out just before the next byte needs room, not when it fills, so len
    // may rest at kFileBufferSize between calls.
    if (f->len == kFileBufferSize && !FlushBuffer(f)) return false;
    f->buf[f->len++] = c;
    return true;
}

// In text mode a LF takes two places in the buffer, and the two may fall on either side of a
// flush. False may therefore mean that the CR went in and the LF did not.
bool Put(File* f, uint8_t c) {
    if ((f->flags & kFileText) && c == '\n' && !RawPut(f, '\r')) return false;
    return RawPut(f, c);
}

// Puts n bytes as Put would one by one, copying runs into the buffer at
// once (in text mode a run ends before a LF); the bytes put.
size_t PutBytes(File* f, const uint8_t* in, size_t n) {
    const bool text = (f->flags & kFileText) != 0;
    size_t done = 0;
    while (done < n) {
        if (f->flags & kFileError) break;
        if (f->len == kFileBufferSize && !FlushBuffer(f)) break;
        // At least 1 here, since a full buffer has just been flushed. An empty run below therefore
        // means that the next byte is a LF, and not that there is no room.
        size_t k = kFileBufferSize - f->len;
        if (k > n - done) k = n - done;
        if (text) {
            size_t run = 0;
            while (run < k && in[done + run] != '\n') ++run;
            if (run == 0) {
                if (!Put(f, '\n')) break;
                ++done;
                continue;
            }
            k = run;
        }
        memcpy(f->buf + f->len, in + done, k);
        f->len = uint16_t(f->len + k);
        done += k;
    }
    return done;
}

// Hands out the bytes of a read file's buffer that need no conversion, up
// to and with a LF, at most `room`: in text mode a run stops before a CR
// or Ctrl-Z, which FileGet takes.  The bytes copied; *ended when a LF was.
size_t TakeRun(File* f, char* out, size_t room, bool* ended) {
    *ended = false;
    // A result of 0 sends fgets to FileGet, which deals with the pushed-back byte, the refill and
    // the conversions. The end-of-file flag has to be tested because bytes behind a Ctrl-Z may
    // still lie in the buffer and must not be handed out.
    if ((f->flags & (kFilePushback | kFileEof)) || !(f->flags & kFileRead) || f->pos >= f->len) return 0;
    const uint8_t* p = f->buf + f->pos;
    size_t k = size_t(f->len - f->pos);
    if (k > room) k = room;
    const bool text = (f->flags & kFileText) != 0;
    size_t i = 0;
    for (; i < k; ++i) {
        uint8_t c = p[i];
        if (text && (c == '\r' || c == kCtrlZ)) break;
        out[i] = char(c);
        if (c == '\n') {
            *ended = true;
            ++i;
            break;
        }
    }
    // A CR or Ctrl-Z that stopped the run is not counted, so it is the next byte FileGet reads.
    f->pos = uint16_t(f->pos + i);
    return i;
}

// Moves the DOS file pointer; returns the new position or -1.
int32_t Seek(uint16_t handle, uint8_t how, int32_t offset) {
    // DOS function 42h takes the offset as CX:DX and answers in DX:AX. An offset of -1 goes out as
    // FFFFh:FFFFh; `how` 0 counts from the start, 1 from the current position, 2 from the end.
    Regs r;
    r.ax = uint16_t(0x4200 | how);
    r.bx = handle;
    r.cx = uint16_t(uint32_t(offset) >> 16);
    r.dx = uint16_t(offset);
    if (Dos(r)) return -1;
    return int32_t((uint32_t(r.dx) << 16) | r.ax);
}

// Opens the path that lies in St().name, so the caller must have run NearName first. *error is set
// on failure alone, *handle on success alone.
bool OpenHandle(uint8_t access, uint16_t* handle, uint16_t* error) {
    Regs r;
    r.ax = uint16_t(0x3D00 | access);
    r.ds = sys::ownSegment();
    r.dx = sys::nearOffset(St().name);
    if (Dos(r)) {
        *error = r.ax;
        return false;
    }
    *handle = r.ax;
    return true;
}

bool CreateHandle(uint16_t* handle) {
    Regs r;
    // Function 3Ch creates the file or cuts an existing one to length zero, so a caller that wants
    // to keep the contents must try OpenHandle first.
    r.ax = 0x3C00;
    r.cx = 0;
    r.ds = sys::ownSegment();
    r.dx = sys::nearOffset(St().name);
    if (Dos(r)) return false;
    *handle = r.ax;
    return true;
}

// Appending in text mode writes over a Ctrl-Z that ends the file, so that
// readers see the new text.
void SeekToAppend(File* f, bool text) {
    int32_t end = Seek(f->handle, 2, 0);
    // An empty file or a failed seek ends here; there is no last byte to look at.
    if (!text || end <= 0) return;
    if (Seek(f->handle, 2, -1) < 0) return;
    bool failed = false;
    // Borrows the file's own buffer, which is free because fopen calls this before anything is
    // buffered. pos and len stay 0, so the byte read is not taken for file data.
    uint16_t n = DosReadNear(f->handle, sys::nearOffset(f->buf), 1, &failed);
    // The read moved the pointer, so it is set again in both cases. A 100-byte file that ends in
    // Ctrl-Z gets its new text from offset 99, any other from offset 100.
    Seek(f->handle, 2, n == 1 && f->buf[0] == kCtrlZ ? -1 : 0);
}

// The flush callback of fprintf's sink. It drops the count of bytes put; a failure stays in the
// file's error flag, which fprintf tests at the end.
void FlushToFile(Sink& s) {
    PutBytes(static_cast<File*>(s.target), reinterpret_cast<const uint8_t*>(s.buf), s.len);
    s.len = 0;
}

}  // namespace

bool FlushBuffer(File* f) {
    // A file open for reading passes through here untouched: its len counts bytes read, which must
    // not be written back.
    if (!(f->flags & kFileWrite) || f->len == 0) return (f->flags & kFileError) == 0;
    uint16_t n = f->len;
    // len is cleared before the write, so the bytes of a failed or short write are dropped and not
    // tried again. A short count, as on a full disk, sets the error flag just as a DOS error does.
    f->len = 0;
    if (DosWriteNear(f->handle, sys::nearOffset(f->buf), n) != n) f->flags |= kFileError;
    return (f->flags & kFileError) == 0;
}

bool CloseHandle(uint16_t handle) {
    Regs r;
    r.ax = 0x3E00;
    r.bx = handle;
    return !Dos(r);
}

bool ParseMode(const char* mode, Mode* m) {
    if (!mode || (mode[0] != 'r' && mode[0] != 'w' && mode[0] != 'a')) return false;
    m->kind = mode[0];
    m->text = true;
    // Text is the default and the last of 'b' and 't' wins. Any other letter, '+' included,
    // refuses the mode, so a file is open either for reading or for writing.
    for (const char* p = mode + 1; *p; ++p) {
        if (*p == 'b') m->text = false;
        else if (*p == 't') m->text = true;
        else return false;
    }
    return true;
}

// The entry is not reserved: it counts as free until SetUpFile sets kFileOpen.
File* FreeFile() {
    State& s = St();
    for (int i = 0; i < kMaxFiles; ++i)
        if (!(s.files[i].flags & kFileOpen)) return &s.files[i];
    return nullptr;
}

void SetUpFile(File* f, uint16_t handle, const Mode& m) {
    // Clearing the whole entry also resets pos, len and the pushed-back byte that an earlier file
    // may have left in it.
    memset(f, 0, sizeof *f);
    f->handle = handle;
    f->flags = uint8_t(kFileOpen | (m.kind == 'r' ? kFileRead : kFileWrite) | (m.text ? kFileText : 0));
}

int FileGet(File* f) {
    if (!(f->flags & kFileRead)) return kEof;
    // The pushed-back byte comes before the end-of-file test, so it can still be read after the
    // end was reached. It is returned as it is, with no CR or Ctrl-Z handling.
    if (f->flags & kFilePushback) {
        f->flags &= uint8_t(~kFilePushback);
        return f->pushback;
    }
    if (f->flags & kFileEof) return kEof;
    int c = RawGet(f);
    if (!(f->flags & kFileText) || c == kEof) return c;
    if (c == kCtrlZ) {
        // From here on the file counts as ended, even if more bytes follow the Ctrl-Z in the
        // buffer or on disk.
        f->flags |= kFileEof;
        return kEof;
    }
    if (c == '\r') {
        int next = RawGet(f);
        if (next == '\n') return '\n';
        // A lone CR is returned as data and the byte after it goes back. This holds across a
        // refill too: RawGet then took buf[0] and left pos at 1, so pos returns to 0.
        if (next != kEof) --f->pos;
    }
    return c;
}

// There is room for one byte; a second call before the next read replaces the first.
void FileUnget(File* f, int c) {
    if (c == kEof) return;
    f->pushback = uint8_t(c);
    f->flags |= kFilePushback;
}

void FlushAllFiles() {
    State& s = St();
    for (int i = 0; i < kMaxFiles; ++i)
        if (s.files[i].flags & kFileOpen) FlushBuffer(&s.files[i]);
}

void CloseAllFiles() {
    State& s = St();
    for (int i = 0; i < kMaxFiles; ++i)
        if (s.files[i].flags & kFileOpen) fclose(&s.files[i]);
}

}  // namespace detail

using namespace detail;

File* fopen(const char* path, const char* mode) {
    Mode m;
    // NearName must succeed before the path is tested for being empty, and the open and create
    // calls below take the name it left in St().name.
    if (!ParseMode(mode, &m) || !NearName(path) || !*path) return nullptr;
    // The entry is looked for before DOS is called, so with a full table no handle is opened and
    // no file is created or cut short.
    File* f = FreeFile();
    if (!f) return nullptr;

    uint16_t handle = 0, error = 0;
    bool ok = false;
    if (m.kind == 'r') {
        ok = OpenHandle(0, &handle, &error);
    } else if (m.kind == 'w') {
        ok = CreateHandle(&handle);
    } else {
        // Read and write access is tried first because SeekToAppend has to read the last byte;
        // write-only access is the fallback.
        ok = OpenHandle(2, &handle, &error) || OpenHandle(1, &handle, &error);
        // Creating is limited to "file not found". After any other error the file may exist, and
        // CreateHandle would empty it.
        if (!ok && error == dos::kErrFileNotFound) ok = CreateHandle(&handle);
    }
    if (!ok) return nullptr;

    SetUpFile(f, handle, m);
    if (m.kind == 'a') SeekToAppend(f, m.text);
    return f;
}

int fclose(File* f) {
    if (!Valid(f)) return kEof;
    // When this returns true the call ends with success, without the flush, the closing of the
    // handle or the clearing of flags below.
    if (DropReplacement(f)) return 0;
    bool ok = FlushBuffer(f);
    if (!CloseHandle(f->handle)) ok = false;
    // The entry is freed even when the flush or the close failed, so a failed fclose must not be
    // repeated.
    f->flags = 0;
    return ok ? 0 : kEof;
}

size_t fread(void* buf, size_t size, size_t count, File* f) {
    if (!Valid(f) || !buf || size == 0 || count == 0) return 0;
    // Limits count so that size * count cannot overflow size_t.
    if (count > size_t(-1) / size) count = size_t(-1) / size;
    auto* out = static_cast<uint8_t*>(buf);
    size_t want = size * count, got = 0;
    if (!(f->flags & kFileText)) {
        // FileGet takes the pushed-back byte and clears its flag; the loop below copies straight
        // from the buffer and would miss it.
        if ((f->flags & kFilePushback) && got < want) out[got++] = uint8_t(FileGet(f));
        while (got < want && !(f->flags & kFileEof)) {
            if (f->pos >= f->len && !Fill(f)) break;
            size_t n = f->len - f->pos;
            if (n > want - got) n = want - got;
            memcpy(out + got, f->buf + f->pos, n);
            f->pos = uint16_t(f->pos + n);
            got += n;
        }
    } else {
        for (int c; got < want && (c = FileGet(f)) != kEof;) out[got++] = uint8_t(c);
    }
    // Whole items only: with size 4 and 10 bytes left the result is 2, although all 10 bytes were
    // taken from the file.
    return got / size;
}

size_t fwrite(const void* buf, size_t size, size_t count, File* f) {
    if (!Valid(f) || !(f->flags & kFileWrite) || !buf || size == 0 || count == 0) return 0;
    if (count > size_t(-1) / size) count = size_t(-1) / size;
    // PutBytes reports input bytes, so the CRs added in text mode do not disturb the item count.
    return PutBytes(f, static_cast<const uint8_t*>(buf), size * count) / size;
}

int fgetc(File* f) {
    if (!Valid(f)) return kEof;
    return FileGet(f);
}

int fputc(int c, File* f) {
    if (!Valid(f) || !(f->flags & kFileWrite)) return kEof;
    return Put(f, uint8_t(c)) ? uint8_t(c) : kEof;
}

char* fgets(char* buf, int size, File* f) {
    if (!buf || size <= 0 || !Valid(f)) return nullptr;
    int i = 0;
    int c = 0;
    // One place is kept for the ending zero. With size 1 nothing is read and the result is an
    // empty string.
    while (i < size - 1) {
        bool ended = false;
        size_t run = TakeRun(f, buf + i, size_t(size - 1 - i), &ended);
        if (run > 0) {
            i += int(run);
            c = uint8_t(buf[i - 1]);
            if (ended) break;
            continue;
        }
        if ((c = FileGet(f)) == kEof) break;
        buf[i++] = char(c);
        if (c == '\n') break;
    }
    buf[i] = 0;
    // End of file after some bytes still returns them as a last line without LF; a read error
    // returns null even then.
    if (size > 1 && (i == 0 || (c == kEof && (f->flags & kFileError)))) return nullptr;
    return buf;
}

int fputs(const char* s, File* f) {
    if (!s || !Valid(f) || !(f->flags & kFileWrite)) return kEof;
    size_t n = strlen(s);
    return PutBytes(f, reinterpret_cast<const uint8_t*>(s), n) == n ? 0 : kEof;
}

int fprintf(File* f, const char* fmt, ...) {
    if (!Valid(f) || !(f->flags & kFileWrite)) return -1;
    char chunk[128];
    Sink s{chunk, sizeof chunk, 0, 0, FlushToFile, f, 0};
    va_list ap;
    va_start(ap, fmt);
    size_t total = Format(s, fmt, ap);
    va_end(ap);
    // Writes what Format left in the chunk; it must come before the error test below.
    FlushToFile(s);
    // The error flag is sticky, so a failure of an earlier write to this file also gives -1.
    return (f->flags & kFileError) ? -1 : int(total);
}

int fscanf(File* f, const char* fmt, ...) {
    if (!Valid(f)) return kEof;
    va_list ap;
    va_start(ap, fmt);
    int n = ScanFile(f, fmt, ap);
    va_end(ap);
    return n;
}

// A byte pushed back after the end was reached makes this false again, in step with FileGet, which
// would still return that byte.
int feof(File* f) { return Valid(f) && (f->flags & kFileEof) && !(f->flags & kFilePushback); }
int ferror(File* f) { return Valid(f) ? (f->flags & kFileError) != 0 : 1; }

int fflush(File* f) {
    // With a null file the result is 0 whatever the single flushes gave; their failures show in
    // ferror of each file.
    if (!f) {
        FlushAllFiles();
        return 0;
    }
    if (!Valid(f)) return kEof;
    return FlushBuffer(f) ? 0 : kEof;
}

bool fileExists(const char* path) {
    if (!NearName(path) || !*path) return false;
    uint16_t handle = 0, error = 0;
    // Tests by opening for reading, so a file that DOS refuses to open counts as absent. It needs
    // a free DOS handle but no entry of the file table.
    if (!OpenHandle(0, &handle, &error)) return false;
    CloseHandle(handle);
    return true;
}

uint32_t freadFar(FarPtr dst, uint32_t n, File* f) {
    if (!Valid(f) || n == 0) return 0;
    uint32_t got = 0;
    if (!(f->flags & kFileText)) {
        if (f->flags & kFilePushback) sys::poke8(farAdvance(dst, got++), uint8_t(FileGet(f)));
        while (got < n && !(f->flags & kFileEof)) {
            if (f->pos >= f->len && !Fill(f)) break;
            uint32_t k = uint32_t(f->len - f->pos);
            if (k > n - got) k = n - got;
            // The data passes through the file's near buffer, in pieces of at most kFileBufferSize
            // bytes, and farAdvance works out the far address anew for each piece.
            sys::copyToFar(farAdvance(dst, got), f->buf + f->pos, k);
            f->pos = uint16_t(f->pos + k);
            got += k;
        }
    } else {
        for (int c; got < n && (c = FileGet(f)) != kEof;) sys::poke8(farAdvance(dst, got++), uint8_t(c));
    }
    return got;
}

uint32_t fwriteFar(FarPtr src, uint32_t n, File* f) {
    if (!Valid(f) || !(f->flags & kFileWrite)) return 0;
    uint32_t done = 0;
    if (!(f->flags & kFileText)) {
        // Writes the same way as PutBytes does in binary mode, but takes the source through
        // copyFromFar; text mode goes byte by byte through Put so that LF gets its CR.
        while (done < n && !(f->flags & kFileError)) {
            if (f->len == kFileBufferSize && !FlushBuffer(f)) break;
            uint32_t k = uint32_t(kFileBufferSize - f->len);
            if (k > n - done) k = n - done;
            sys::copyFromFar(f->buf + f->len, farAdvance(src, done), k);
            f->len = uint16_t(f->len + k);
            done += k;
        }
    } else {
        while (done < n && Put(f, sys::peek8(farAdvance(src, done)))) ++done;
    }
    return done;
}

bool getcurdir(int drive, char* dir) {
    // Drive 0 is the current drive, 1 is A: and 26 is Z:.
    if (!dir || drive < 0 || drive > 26) return false;
    Regs r;
    r.ax = 0x4700;
    r.dx = uint16_t(drive);
    r.ds = sys::ownSegment();
    r.si = sys::nearOffset(St().name);
    if (Dos(r)) return false;
    // The forced zero limits strcpy to kMaxCurrentDir bytes, the room `dir` must have. The call
    // overwrites the name that NearName keeps in the same buffer.
    St().name[kMaxCurrentDir - 1] = 0;
    strcpy(dir, St().name);
    return true;
}

bool truename(const char* path, char* out) {
    if (!out || !NearName(path) || !*path) return false;
    // The console chunk is free between two writes: DOS gets it as the
    // near buffer for the answer.
    State& s = St();
    static_assert(sizeof s.console >= size_t(kMaxTrueName));
    Regs r;
    r.ax = 0x6000;
    r.ds = sys::ownSegment();
    r.si = sys::nearOffset(s.name);
    r.es = sys::ownSegment();
    r.di = sys::nearOffset(s.console);
    if (Dos(r)) return false;
    // Ends the answer within kMaxTrueName bytes, which is also the room `out` must have.
    s.console[kMaxTrueName - 1] = 0;
    strcpy(out, reinterpret_cast<const char*>(s.console));
    return true;
}

}  // namespace rt
