// The programs' small runtime: what a DOS C library of the time gave them,
// written on platform/api.h so that files, memory and console always go
// through DOS (INT 21h).  Freestanding headers only.
//
// Every pointer the runtime hands out or takes is near: it reaches only the
// program's own 64 KiB segment, as in a small-model DOS program.  Memory
// elsewhere (far blocks, the environment, other programs' data) is reached
// through the far accessors of platform/api.h only.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "platform/api.h"

namespace rt {

// ---- start-up -----------------------------------------------------------------
// A program's entry function calls rt::Start(ItsMain): it parses the command
// tail of the PSP into argv (argv[0] is the program name), runs main and
// ends the program with main's result (DOS function 4Ch) unless the program
// has gone resident (KeepResident).
using MainFunction = int (*)(int argc, char** argv);
void Start(MainFunction main);
// Terminate and stay resident (DOS 31h) keeping `paragraphs` of the block;
// the caller then returns from main with `code`.
void KeepResident(uint8_t code, uint16_t paragraphs);

// ---- console (handle 1 = standard output, 2 = standard error) -------------------
constexpr int kStdout = 1;
constexpr int kStderr = 2;
int printf(const char* fmt, ...);
int eprintf(const char* fmt, ...);                  // to standard error
int hprintf(int handle, const char* fmt, ...);
int vhprintf(int handle, const char* fmt, va_list ap);
int puts(const char* s);                            // no newline added
int putchar(int c);
void writeHandle(int handle, const void* bytes, size_t n);
int getch();                                        // one key, no echo (DOS 07h)
bool kbhit();                                       // DOS 0Bh

// ---- formatting and scanning -----------------------------------------------------
// Conversions: %d %i %u %x %X %c %s %ld %lu %lx %% with flags '-', '0',
// width and precision (for %s); no floating point.
int snprintf(char* buf, size_t size, const char* fmt, ...);
int vsnprintf(char* buf, size_t size, const char* fmt, va_list ap);
// sscanf as C: %d %u %x %ld %lu %s %c with widths, literal characters,
// white space in the pattern skips white space; returns conversions made
// (EOF = -1 when input ends before the first).
int sscanf(const char* s, const char* fmt, ...);
int vsscanf(const char* s, const char* fmt, va_list ap);
long strtol(const char* s, char** end, int base);
int atoi(const char* s);

// ---- strings and memory --------------------------------------------------------
size_t strlen(const char* s);
char* strcpy(char* d, const char* s);
char* strncpy(char* d, const char* s, size_t n);
char* strcat(char* d, const char* s);
int strcmp(const char* a, const char* b);
int strncmp(const char* a, const char* b, size_t n);
int stricmp(const char* a, const char* b);
int strnicmp(const char* a, const char* b, size_t n);
char* strchr(const char* s, int c);
char* strrchr(const char* s, int c);
char* strlwr(char* s);
char* strupr(char* s);
void* memcpy(void* d, const void* s, size_t n);
void* memmove(void* d, const void* s, size_t n);
void* memset(void* d, int c, size_t n);
int memcmp(const void* a, const void* b, size_t n);
int tolower(int c);
int toupper(int c);
bool isdigit(int c);
bool isxdigit(int c);
bool isspace(int c);
bool isalpha(int c);
// Shift-JIS: true for a first byte of a double-byte character (81h-9Fh, E0h-FCh).
bool isSjisLead(uint8_t c);
// Bytes of the character at s: 2 for a first byte followed by a second one
// (40h-7Eh, 80h-FCh), else 1.  A first byte without its second (at the end,
// or before '.', '/', ':' or a NUL) is a character of its own, so that every
// name helper, DOS included, splits a name the same way.
size_t sjisCharBytes(const char* s);

// ---- environment ------------------------------------------------------------------
// The value of NAME in the program's environment block, or nullptr.  The
// value is copied into a near buffer of the runtime (cut to kMaxEnvValue - 1
// bytes), which the next call overwrites.
constexpr int kMaxEnvValue = 256;
const char* getenv(const char* name);

// ---- file names ---------------------------------------------------------------------
constexpr int kMaxPath = 80;   // DOS path limit, NUL included
constexpr int kMaxDrive = 3;
constexpr int kMaxDir = 80;
constexpr int kMaxFile = 80;
constexpr int kMaxExt = 80;
enum : int { kHasExtension = 1, kHasFilename = 2, kHasDirectory = 4, kHasDrive = 8 };
// Splits "A:\DIR\NAME.EXT" (either separator) into its parts; the extension
// keeps its dot.  Parts may be null.  Returns the kHas... flags.
int fnsplit(const char* path, char* drive, char* dir, char* name, char* ext);
// Joins the parts into path (at most kMaxPath bytes with the NUL; longer
// results are cut).  Returns false when the result was cut.
bool fnmerge(char* path, const char* drive, const char* dir, const char* name, const char* ext);

// ---- files ------------------------------------------------------------------------------
// Modes as C: "r", "w", "a" with "b" (binary) or "t" (text, the default).
// Text mode: CR LF becomes LF on reading and a Ctrl-Z ends the file; LF is
// written as CR LF.
struct File;
constexpr int kEof = -1;
File* fopen(const char* path, const char* mode);
int fclose(File* f);
size_t fread(void* buf, size_t size, size_t count, File* f);
size_t fwrite(const void* buf, size_t size, size_t count, File* f);
int fgetc(File* f);
int fputc(int c, File* f);
char* fgets(char* buf, int size, File* f);
int fputs(const char* s, File* f);
int fprintf(File* f, const char* fmt, ...);
int fscanf(File* f, const char* fmt, ...);
int feof(File* f);
int ferror(File* f);
int fflush(File* f);
// True when a file of that name can be opened for reading.
bool fileExists(const char* path);
// Bytes between a file and far memory, through the file's near buffer, with
// the modes' conversions as fread/fwrite; they return the bytes moved.
uint32_t freadFar(FarPtr dst, uint32_t n, File* f);
uint32_t fwriteFar(FarPtr src, uint32_t n, File* f);
// The current directory of a drive (0 = current, 1 = A:) without drive and
// leading '\' into dir (at least kMaxCurrentDir bytes); false on error.
constexpr int kMaxCurrentDir = 64;
bool getcurdir(int drive, char* dir);
// DOS's one name for the file that `path` leads to (function 60h), such as
// "A:\\SETS\\ARROW.NZM": two names of one file give the same one.  `out`
// holds kMaxTrueName bytes; false when DOS finds no such place.
constexpr int kMaxTrueName = 128;
bool truename(const char* path, char* out);

// Writing a file so that a failure never leaves a half-written one where the
// old file stood: freplacing opens a new version of `path` ("w" modes) under
// a name DOS makes up in the same directory (function 5Ah), and freplace
// puts it in the old file's place once it is complete (delete 41h, rename
// 56h).  fclose of such a file, like the program's end, deletes the new
// version and keeps the old file.  Refused (nullptr), as a create would be,
// where a directory or a read-only file has the name.
File* freplacing(const char* path, const char* mode);
enum ReplaceWhen : uint8_t {
    kReplaceAlways,
    kReplaceIfAbsent,   // only where no file stands yet; otherwise the new version is dropped
};
// 0 when done (or dropped by kReplaceIfAbsent); kEof when the new version
// could not be written out (it is deleted, the old file kept) or not be put
// in place (it is kept under its own name, the old one may be gone).
int freplace(File* f, ReplaceWhen when = kReplaceAlways);

// ---- memory ---------------------------------------------------------------------------------
// Two kinds, as near pointers reach only the program's own segment.
//
// The near heap (malloc, calloc, free) holds small buffers: plain pointers
// whose far address (sys::farOf) may go to DOS or the BIOS.  The first
// request for memory of either kind grows the program's block (DOS 4Ah) to
// the whole segment, or to what DOS has, and the heap takes what lies above
// the block as it was (image, near data and stack).  A program that never
// asks for memory (the resident driver) keeps its block as it is.  nullptr
// when the heap is full or DOS refused the growth.
void* malloc(size_t n);
void* calloc(size_t count, size_t size);
void free(void* p);   // ignores nullptr and anything malloc did not give

// Far blocks hold large buffers: DOS blocks (48h) of up to 64 KiB in the
// program's name, used from offset 0 of the returned segment and reached only
// through the far accessors (and freadFar/fwriteFar).  0 when DOS has no
// room (or refused the heap's growth that comes first); DOS frees what is
// left when the program ends.
constexpr uint32_t kMaxFarBlock = 0x10000;
uint16_t farAlloc(uint32_t bytes);
void farFree(uint16_t segment);   // ignores 0 and blocks that are not the program's
// p advanced by n bytes, normalised so that n may cross 64 KiB.
FarPtr farAdvance(FarPtr p, uint32_t n);

// ---- DOS calls in the program's name ------------------------------------------------------
// INT 21h with the frame; returns the carry flag (true = error).
bool dos(Regs& r);

}  // namespace rt
