#include "tools/nzmmk/script.h"

#include "platform/dos_abi/le.h"
#include "rt/rt.h"

namespace {

// Kept lines are packed into chunks; a chunk is a DOS block, so one per line
// would cost a control block per line.
constexpr uint16_t kChunkBytes = 16384;
constexpr int kBatchEntries = 32;   // table entries looked at per far copy
constexpr uint16_t kBucketsOffset = uint16_t(kMaxKeyLines * kKeyEntryBytes);
constexpr uint16_t kLinkBytes = 2;  // before each line: 1 + the index of its bucket's next line, 0 at the end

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

// The bucket's first line (1 + index, 0: none), then its last.
FarPtr BucketOf(const KeyLineTable& table, uint16_t hash) {
    return MakeFar(table.entries, uint16_t(kBucketsOffset + 4u * (hash & (kKeyBuckets - 1u))));
}

// The link in front of a kept line.
FarPtr LinkOf(FarPtr line) { return FarPtr{uint16_t(line.off - kLinkBytes), line.seg}; }

// Keeps a copy of the n bytes of `line` (NUL included) in the table's chunks
// behind its link, adds its entry and puts it at the end of its bucket;
// false when DOS has no block for a new chunk.
bool StoreLine(KeyLineTable& table, const char* line, size_t n) {
    if (table.chunk == 0 || table.chunkUsed + kLinkBytes + n > kChunkBytes) {
        uint16_t chunk = rt::farAlloc(kChunkBytes);
        if (chunk == 0) return false;
        table.chunk = chunk;
        table.chunkUsed = 0;
    }
    FarPtr at = MakeFar(table.chunk, uint16_t(table.chunkUsed + kLinkBytes));
    sys::poke16(LinkOf(at), 0);
    sys::copyToFar(at, line, n);
    table.chunkUsed = uint16_t(table.chunkUsed + kLinkBytes + n);
    Entry e;
    e.hash = KeyHash(line);
    e.line = at;
    sys::copyToFar(EntryAt(table, table.count), &e, sizeof e);
    ++table.count;

    FarPtr bucket = BucketOf(table, e.hash);
    uint16_t last = sys::peek16(bucket + 2);
    if (last == 0) {
        sys::poke16(bucket, uint16_t(table.count));
    } else {
        Entry previous;
        sys::copyFromFar(&previous, EntryAt(table, last - 1), sizeof previous);
        sys::poke16(LinkOf(previous.line), uint16_t(table.count));
    }
    sys::poke16(bucket + 2, uint16_t(table.count));
    return true;
}

// True when the far line starts with the n bytes of key.
bool StartsWith(FarPtr line, const char* key, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (sys::peek8(line + uint16_t(i)) != uint8_t(key[i])) return false;
    return true;
}

// The value after the key's n bytes of a line found.
void CopyValue(FarPtr line, size_t n, char* value, size_t size) {
    size_t len = 0;
    for (FarPtr rest = line + uint16_t(n); len + 1 < size; ++len) {
        char c = char(sys::peek8(rest + uint16_t(len)));
        if (c == 0) break;
        value[len] = c;
    }
    value[len] = 0;
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c; }

}  // namespace

#define NZ_KEY(s) {s, sizeof s - 1}
const ScriptKey kScriptKeys[kScriptKeyCount] = {
    NZ_KEY("VER="), NZ_KEY("CMT="), NZ_KEY("N="), NZ_KEY("USER="), NZ_KEY("FILENAME="),
    NZ_KEY("SAVER="), NZ_KEY("CUR("), NZ_KEY("DELAY("), NZ_KEY("HOT_X("), NZ_KEY("HOT_Y("),
    NZ_KEY("NEXT("),
};
#undef NZ_KEY

bool IsKeyLine(const char* line) {
    if (line[0] == 0 || line[0] == ';') return false;
    // The prefixes are ASCII and start with a letter: only those that begin
    // with the line's first letter are compared.
    char first = Lower(line[0]);
    for (const ScriptKey& prefix : kScriptKeys) {
        if (Lower(prefix.text[0]) != first) continue;
        if (rt::strnicmp(line, prefix.text, prefix.length) == 0) return true;
    }
    return false;
}

ScriptLoadResult LoadScript(const char* path, KeyLineTable& table) {
    rt::File* f = rt::fopen(path, "rt");
    if (f == nullptr) return kScriptUnreadable;
    table.entries = rt::farAlloc(uint32_t(kMaxKeyLines) * kKeyEntryBytes + 4u * kKeyBuckets);
    if (table.entries == 0) {
        rt::fclose(f);
        return kScriptNoMemory;
    }
    sys::fillFar(MakeFar(table.entries, kBucketsOffset), 0, 4u * kKeyBuckets);
    table.count = 0;
    char line[kMaxLineChars + 1];
    ScriptLoadResult result = kScriptLoaded;
    while (rt::fgets(line, sizeof line, f) != nullptr) {
        size_t n = rt::strlen(line);
        if (n > 0 && line[n - 1] == '\n') line[--n] = 0;
        if (!IsKeyLine(line)) continue;
        if (table.count == kMaxKeyLines) {
            result = kScriptUnreadable;
            break;
        }
        if (!StoreLine(table, line, n + 1)) {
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
    uint16_t hash = KeyHash(key);
    if (firstEquals != nullptr && firstEquals[1] == 0) {
        // Only lines of the key's hash can begin with it, in their order.
        Entry e;
        for (uint16_t i = sys::peek16(BucketOf(table, hash)); i != 0; i = sys::peek16(LinkOf(e.line))) {
            sys::copyFromFar(&e, EntryAt(table, i - 1), sizeof e);
            if (e.hash != hash || !StartsWith(e.line, key, n)) continue;
            CopyValue(e.line, n, value, size);
            return 1;
        }
        return 0;
    }
    Entry batch[kBatchEntries];
    for (int first = 0; first < table.count; first += kBatchEntries) {
        int k = table.count - first < kBatchEntries ? table.count - first : kBatchEntries;
        sys::copyFromFar(batch, EntryAt(table, first), size_t(k) * sizeof(Entry));
        for (int i = 0; i < k; ++i) {
            if (!StartsWith(batch[i].line, key, n)) continue;
            CopyValue(batch[i].line, n, value, size);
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
