#include "tools/nzmmk/script.h"

#include "common/le.h"
#include "rt/rt.h"

namespace {

// Kept lines are packed into chunks; a chunk is a DOS block, so one per line
// would cost a control block per line.
constexpr uint16_t kChunkBytes = 16384;
constexpr int kBatchEntries = 32;   // table entries looked at per far copy

const char* const kKeyPrefixes[] = {
    "VER=", "CMT=", "N=", "USER=", "FILENAME=", "SAVER=",
    "CUR(", "DELAY(", "HOT_X(", "HOT_Y(", "NEXT(",
};

bool IsBlank(char c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); }

// A hash of the key a line starts with: its bytes up to and including the
// first '=' (the whole line when there is none).  A key ending with its only
// '=' can match only lines of the same hash.
uint16_t KeyHash(const char* s) {
    uint16_t h = 0;
    for (; *s != 0; ++s) {
        h = uint16_t(h * 31u + uint8_t(*s));
        if (*s == '=') break;
    }
    return h;
}

struct Entry {
    u16le hash;
    FarField line;
};
static_assert(sizeof(Entry) == kKeyEntryBytes);

FarPtr EntryAt(const KeyLineTable& table, int i) {
    return rt::farAdvance(MakeFar(table.entries, 0), uint32_t(i) * kKeyEntryBytes);
}

// Keeps a copy of `line` in the table's chunks and adds its entry; false
// when DOS has no block for a new chunk.
bool StoreLine(KeyLineTable& table, const char* line) {
    size_t n = rt::strlen(line) + 1;
    if (table.chunk == 0 || table.chunkUsed + n > kChunkBytes) {
        uint16_t chunk = rt::farAlloc(kChunkBytes);
        if (chunk == 0) return false;
        table.chunk = chunk;
        table.chunkUsed = 0;
    }
    FarPtr at = MakeFar(table.chunk, table.chunkUsed);
    sys::copyToFar(at, line, n);
    table.chunkUsed = uint16_t(table.chunkUsed + n);
    Entry e;
    e.hash = KeyHash(line);
    e.line = at;
    sys::copyToFar(EntryAt(table, table.count), &e, sizeof e);
    ++table.count;
    return true;
}

// True when the far line starts with the n bytes of key.
bool StartsWith(FarPtr line, const char* key, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (sys::peek8(line + uint16_t(i)) != uint8_t(key[i])) return false;
    return true;
}

}  // namespace

bool IsKeyLine(const char* line) {
    if (line[0] == 0 || line[0] == ';') return false;
    for (const char* prefix : kKeyPrefixes) {
        if (rt::strnicmp(line, prefix, rt::strlen(prefix)) == 0) return true;
    }
    return false;
}

ScriptLoadResult LoadScript(const char* path, KeyLineTable& table) {
    rt::File* f = rt::fopen(path, "rt");
    if (f == nullptr) return kScriptUnreadable;
    table.entries = rt::farAlloc(uint32_t(kMaxKeyLines) * kKeyEntryBytes);
    if (table.entries == 0) {
        rt::fclose(f);
        return kScriptNoMemory;
    }
    table.count = 0;
    char line[kMaxLineChars + 1];
    ScriptLoadResult result = kScriptLoaded;
    while (rt::fgets(line, sizeof line, f) != nullptr) {
        size_t n = rt::strlen(line);
        if (n > 0 && line[n - 1] == '\n') line[n - 1] = 0;
        if (!IsKeyLine(line)) continue;
        if (table.count == kMaxKeyLines) {
            result = kScriptUnreadable;
            break;
        }
        if (!StoreLine(table, line)) {
            result = kScriptNoMemory;
            break;
        }
    }
    rt::fclose(f);
    return result;
}

int LookupKey(const KeyLineTable& table, const char* key, char* value, size_t size) {
    size_t n = rt::strlen(key);
    const char* firstEquals = rt::strchr(key, '=');
    bool keyed = firstEquals != nullptr && firstEquals[1] == 0;
    uint16_t hash = KeyHash(key);
    Entry batch[kBatchEntries];
    for (int first = 0; first < table.count; first += kBatchEntries) {
        int k = table.count - first < kBatchEntries ? table.count - first : kBatchEntries;
        sys::copyFromFar(batch, EntryAt(table, first), size_t(k) * sizeof(Entry));
        for (int i = 0; i < k; ++i) {
            if (keyed && batch[i].hash != hash) continue;
            FarPtr line = batch[i].line;
            if (!StartsWith(line, key, n)) continue;
            size_t len = 0;
            for (FarPtr rest = line + uint16_t(n); len + 1 < size; ++len) {
                char c = char(sys::peek8(rest + uint16_t(len)));
                if (c == 0) break;
                value[len] = c;
            }
            value[len] = 0;
            return 1;
        }
    }
    return 0;
}

int16_t ReadScriptNumber(const char* text) {
    while (IsBlank(*text)) ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    uint16_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) value = uint16_t(value * 10u + uint16_t(*text - '0'));
    if (negative) value = uint16_t(0u - value);
    return int16_t(value);
}
