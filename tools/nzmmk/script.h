// The cursor-set script: DOS text whose kept lines are "KEY=value".  Only
// lines that begin (in any case) with one of the key prefixes are kept, each
// whole as its own string; a key is then looked up exactly, the first line
// that begins with it giving the value, untrimmed.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int kMaxKeyLines = 10000;
// A line is read up to its LF but at most this many characters; the rest
// of a longer line is read as the next line.
constexpr int kMaxLineChars = 1029;

// The kept lines live in far blocks: their bytes in chunks, and a table of
// one entry per line (kKeyEntryBytes: a hash of the line's key, then the far
// address of its bytes).  Lines of one hash are chained in the order they
// came (each line's bytes follow the number of the next line of its bucket),
// so that a look-up of a "NAME=" key walks only its bucket; other keys scan
// the table through a near buffer.
constexpr uint16_t kKeyEntryBytes = 6;
constexpr uint16_t kKeyBuckets = 1024;   // a power of two; each holds its first and last line
static_assert(uint32_t(kMaxKeyLines) * kKeyEntryBytes + 4u * kKeyBuckets <= 0x10000u,
              "the table and its buckets are one far block");

struct KeyLineTable {
    uint16_t entries = 0;    // far block of kMaxKeyLines entries, `count` used, then the buckets
    int count = 0;
    uint16_t chunk = 0;      // far block the next line's bytes go to
    uint16_t chunkUsed = 0;  // bytes of it taken
};

enum ScriptLoadResult : uint8_t {
    kScriptLoaded = 0,
    kScriptUnreadable,   // cannot be opened, or more than kMaxKeyLines kept lines
    kScriptNoMemory,     // no heap for the table or a line
};

// The keys a kept line begins with (in any case): "NAME=" gives a value of
// the set, "NAME(" one of a frame, whose number and ")=" follow.
struct ScriptKey {
    const char* text;
    uint8_t length;
};
constexpr int kScriptKeyCount = 11;
extern const ScriptKey kScriptKeys[kScriptKeyCount];

// True when a line read from the script is kept in the table.
bool IsKeyLine(const char* line);

ScriptLoadResult LoadScript(const char* path, KeyLineTable& table);

// Copies the value of the first line that begins with `key` (case counts)
// into value (size bytes with the NUL, cut if longer); 1 when found, else 0.
int LookupKey(const KeyLineTable& table, const char* key, char* value, size_t size);

// A number of the script: leading blanks and 09h-0Dh skipped, one optional
// sign, decimal digits up to the first other character (none give 0); the
// low 16 bits of the value, as a signed number.
int16_t ReadScriptNumber(const char* text);
