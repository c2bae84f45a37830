#include "tools/nzmmk/script.h"

#include "rt/rt.h"

// Kept lines are packed into chunks from the heap; a chunk is a DOS block, so
// one per line would cost a control block per line.
struct KeyLineChunk {
    uint32_t used;
    char bytes[16384 - 16];
};

namespace {

const char* const kKeyPrefixes[] = {
    "VER=", "CMT=", "N=", "USER=", "FILENAME=", "SAVER=",
    "CUR(", "DELAY(", "HOT_X(", "HOT_Y(", "NEXT(",
};

bool IsBlank(char c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); }

// A copy of `line` in the table's chunks, or null when the heap is out.
char* StoreLine(KeyLineTable& table, const char* line) {
    size_t n = rt::strlen(line) + 1;
    KeyLineChunk* chunk = table.chunk;
    if (chunk == nullptr || chunk->used + n > sizeof chunk->bytes) {
        chunk = static_cast<KeyLineChunk*>(rt::malloc(sizeof(KeyLineChunk)));
        if (chunk == nullptr) return nullptr;
        chunk->used = 0;
        table.chunk = chunk;
    }
    char* at = chunk->bytes + chunk->used;
    rt::memcpy(at, line, n);
    chunk->used += uint32_t(n);
    return at;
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
    table.lines = static_cast<char**>(rt::malloc(sizeof(char*) * kMaxKeyLines));
    if (table.lines == nullptr) {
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
        char* kept = StoreLine(table, line);
        if (kept == nullptr) {
            result = kScriptNoMemory;
            break;
        }
        table.lines[table.count++] = kept;
    }
    rt::fclose(f);
    return result;
}

int LookupKey(const KeyLineTable& table, const char* key, char* value, size_t size) {
    size_t n = rt::strlen(key);
    for (int i = 0; i < table.count; ++i) {
        if (rt::strncmp(table.lines[i], key, n) != 0) continue;
        const char* rest = table.lines[i] + n;
        size_t len = rt::strlen(rest);
        if (len >= size) len = size - 1;
        rt::memcpy(value, rest, len);
        value[len] = 0;
        return 1;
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
