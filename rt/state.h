// The runtime's own state record: one byte-packed object at the start of the
// runtime's near area (sys::RuntimeData).  Everything whose far address goes
// to DOS (file names, file buffers, console chunks) lives here, so that DOS
// is only ever handed addresses inside the program's own segment.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "platform/api.h"
#include "rt/rt.h"

namespace rt {

namespace detail {
constexpr int kMaxFiles = 8;
constexpr uint16_t kFileBufferSize = 256;
constexpr int kMaxArgs = 64;           // a 127-byte tail holds at most 64 words
constexpr uint16_t kNameBufferSize = 128;
constexpr uint16_t kConsoleChunk = 256;
constexpr uint16_t kArgTextSize = 128 + kMaxPath;
constexpr int kMaxReplacing = 3;                          // files written to replace another at once
constexpr uint16_t kTempPathSize = kMaxPath + 10;        // a directory, '\\', 8 digits, NUL

// File flags.
constexpr uint8_t kFileOpen = 0x01;
constexpr uint8_t kFileRead = 0x02;
constexpr uint8_t kFileWrite = 0x04;
constexpr uint8_t kFileText = 0x08;
constexpr uint8_t kFileEof = 0x10;
constexpr uint8_t kFileError = 0x20;
constexpr uint8_t kFilePushback = 0x40;  // `pushback` holds a byte to read first
}  // namespace detail

// One open file.  A read file keeps buf[pos..len) unread; a write file keeps
// buf[0..len) not yet written.
struct __attribute__((packed)) File {
    uint16_t handle;                       // DOS file handle
    uint8_t flags;                         // detail::kFile...
    uint8_t pushback;                      // see kFilePushback
    uint16_t pos;                          // next unread byte in buf
    uint16_t len;                          // bytes held in buf
    uint8_t buf[detail::kFileBufferSize];  // DOS reads into and writes from here
};
static_assert(sizeof(File) == 8 + detail::kFileBufferSize);
static_assert(offsetof(File, buf) == 8);

// A file being written to take the place of `target` once complete, under
// the name `temp` that DOS gave it beside the target.
struct __attribute__((packed)) Replacing {
    uint8_t file;                // 1 + index into State::files; 0 = slot free
    char target[kMaxPath];
    char temp[detail::kTempPathSize];
};

namespace detail {

constexpr uint16_t kStateMagic = 0x5452;  // "RT"

struct __attribute__((packed)) State {
    uint16_t magic;                        // kStateMagic once initialised
    uint8_t resident;                      // KeepResident was called
    uint8_t heapReady;                     // how far the near heap is set up (heap.cpp)
    uint16_t heapBegin;                    // near heap: offsets in the own segment
    uint16_t heapEnd;
    uint8_t reserved[8];
    char name[kNameBufferSize];            // file name handed to DOS
    uint8_t console[kConsoleChunk];        // bytes handed to DOS function 40h
    char argText[kArgTextSize];            // argv strings, NUL separated
    File files[kMaxFiles];
    char* argv[kMaxArgs + 2];              // pointers into argText
    Replacing replacing[kMaxReplacing];    // names handed to DOS on replacing
    char envValue[kMaxEnvValue];           // what getenv returned last
};
static_assert(offsetof(State, name) == 16);
static_assert(offsetof(State, console) == 16 + kNameBufferSize);
static_assert(offsetof(State, files) % 2 == 0);
static_assert(offsetof(State, argv) % alignof(char*) == 0);
static_assert(sizeof(State) <= sys::kRuntimeNearSize);

// The state record, initialised on first use.
State& St();
// Clears the record (program start).
void ResetState();

// A DOS call that starts with the carry flag clear; true = error.
inline bool Dos(Regs& r) {
    r.setCarry(false);
    sys::intr(0x21, r);
    return r.carry();
}

// Copies a NUL-terminated name into the near name buffer; false when it
// does not fit.
bool NearName(const char* path);

// Writes n bytes from the near area at `offset` to a handle; returns the
// count DOS wrote (0 on error).
uint16_t DosWriteNear(uint16_t handle, uint16_t offset, uint16_t n);
uint16_t DosReadNear(uint16_t handle, uint16_t offset, uint16_t n, bool* failed);

// Parts of the buffered files that the replacing files share.
struct Mode {
    char kind;   // 'r', 'w' or 'a'
    bool text;
};
bool ParseMode(const char* mode, Mode* m);
File* FreeFile();                                  // an unused entry, or nullptr
void SetUpFile(File* f, uint16_t handle, const Mode& m);
bool FlushBuffer(File* f);                         // false once a write has failed
bool CloseHandle(uint16_t handle);
// When f is being written to replace another file: closes it, deletes it
// and returns true.
bool DropReplacement(File* f);

// Flushes and closes every open file (program end).
void CloseAllFiles();
void FlushAllFiles();

// Byte-level file access used by fscanf: the next byte, and one byte back.
int FileGet(File* f);
void FileUnget(File* f, int c);
// fscanf's scanner over a file.
int ScanFile(File* f, const char* fmt, va_list ap);

}  // namespace detail
}  // namespace rt
