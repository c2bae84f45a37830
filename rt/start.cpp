// Program start and end: the state record, argv from the PSP command tail,
// the environment, and termination through DOS.
#include "platform/dos_abi/mcb.h"
#include "platform/dos_abi/psp.h"
#include "platform/startup_only.h"
#include "rt/state.h"

namespace rt {
namespace detail {

namespace {

constexpr uint16_t kMaxEnvironment = 0x8000;
NZ_STARTUP_DATA constexpr char kUnknownName[] = "PROG";  // argv[0] when DOS gives no path

// Bytes of the environment block that may be read: its control block's size,
// at most the 32 KiB an environment can have; none when the block is not
// the program's (given back, as a resident program does with its own).
NZ_STARTUP_CODE uint32_t EnvironmentLimit(uint16_t env) {
    FarPtr mcb = MakeFar(uint16_t(env - 1), 0);
    uint8_t kind = sys::peek8(mcb);
    if (!dos::IsMcbKind(kind) || sys::peek16(mcb + dos::kMcbOwner) != sys::ownSegment()) return 0;
    uint32_t bytes = uint32_t(sys::peek16(mcb + dos::kMcbSize)) * 16u;
    return bytes < kMaxEnvironment ? bytes : kMaxEnvironment;
}

// Offset just past the double NUL that ends the environment strings, or 0
// when the block holds no proper end.
NZ_STARTUP_CODE uint32_t EnvironmentEnd(uint16_t env, uint32_t limit) {
    uint32_t i = 0;
    while (i < limit) {
        if (sys::peek8(MakeFar(env, uint16_t(i))) == 0) return i + 1;
        while (i < limit && sys::peek8(MakeFar(env, uint16_t(i))) != 0) ++i;
        ++i;
    }
    return 0;
}

// Copies the program's path that DOS puts after the environment (a count
// word, then the path) into out; false when there is none.
NZ_STARTUP_CODE bool ProgramPath(char* out, size_t size) {
    uint16_t env = sys::peek16(MakeFar(sys::ownSegment(), dos::kPspEnvironment));
    if (env == 0) return false;
    uint32_t limit = EnvironmentLimit(env);
    uint32_t end = EnvironmentEnd(env, limit);
    if (end == 0 || end + 3 > limit) return false;
    if (sys::peek16(MakeFar(env, uint16_t(end))) == 0) return false;
    uint32_t at = end + 2;
    size_t n = 0;
    while (at + n < limit && n + 1 < size) {
        uint8_t c = sys::peek8(MakeFar(env, uint16_t(at + n)));
        if (c == 0) break;
        out[n++] = char(c);
    }
    out[n] = 0;
    return n > 0;
}

NZ_STARTUP_CODE int SplitTail(State& s) {
    char* text = s.argText;
    size_t used = 0;
    if (!ProgramPath(text, kMaxPath)) strcpy(text, kUnknownName);
    int argc = 0;
    s.argv[argc++] = text;
    used = strlen(text) + 1;

    uint16_t psp = sys::ownSegment();
    uint8_t length = sys::peek8(MakeFar(psp, dos::kPspTailLength));
    if (length > sizeof(dos::Psp::tail)) length = sizeof(dos::Psp::tail);
    bool inWord = false;
    for (uint16_t i = 0; i < length; ++i) {
        char c = char(sys::peek8(MakeFar(psp, uint16_t(dos::kPspTail + i))));
        if (c == '\r') break;
        if (c == ' ' || c == '\t') {
            if (inWord) text[used++] = 0;
            inWord = false;
            continue;
        }
        if (!inWord) {
            if (argc > kMaxArgs) break;
            s.argv[argc++] = text + used;
            inWord = true;
        }
        text[used++] = c;
    }
    if (inWord) text[used++] = 0;
    s.argv[argc] = nullptr;
    return argc;
}

}  // namespace

NZ_STARTUP_CODE void ResetState() {
    State& s = sys::RuntimeData<State>();
    memset(&s, 0, sizeof s);
    s.magic = kStateMagic;
}

NZ_STARTUP_CODE State& St() {
    State& s = sys::RuntimeData<State>();
    if (s.magic != kStateMagic) ResetState();
    return s;
}

bool NearName(const char* path) {
    if (!path) return false;
    size_t n = strlen(path);
    if (n >= kNameBufferSize) return false;
    memcpy(St().name, path, n + 1);
    return true;
}

}  // namespace detail

using namespace detail;

NZ_STARTUP_CODE void Start(MainFunction main) {
    ResetState();
    State& s = St();
    int argc = SplitTail(s);
    // argv sits at an offset aligned for pointers (checked in state.h).
    char** argv = reinterpret_cast<char**>(reinterpret_cast<char*>(&s) + offsetof(State, argv));
    int code = main(argc, argv);
    if (St().resident) return;
    CloseAllFiles();
    Regs r;
    r.ax = uint16_t(0x4C00 | uint8_t(code));
    Dos(r);
}

NZ_STARTUP_CODE void KeepResident(uint8_t code, uint16_t paragraphs) {
    FlushAllFiles();
    St().resident = 1;
    Regs r;
    r.ax = uint16_t(0x3100 | code);
    r.dx = paragraphs;
    Dos(r);
}

bool dos(Regs& r) { return Dos(r); }

const char* getenv(const char* name) {
    if (!name || !*name) return nullptr;
    uint16_t env = sys::peek16(MakeFar(sys::ownSegment(), dos::kPspEnvironment));
    if (env == 0) return nullptr;
    uint32_t limit = EnvironmentLimit(env);
    size_t nameLength = strlen(name);
    if (nameLength + 1 >= size_t(kMaxEnvValue)) return nullptr;
    char* value = St().envValue;
    uint32_t i = 0;
    while (i < limit) {
        uint32_t start = i;
        while (i < limit && sys::peek8(MakeFar(env, uint16_t(i))) != 0) ++i;
        if (i >= limit) return nullptr;       // a string without its NUL
        if (i == start) return nullptr;       // the empty string ends the block
        if (i - start > nameLength) {
            // The entry's name and '=' are compared in near memory, then
            // its value takes their place.
            sys::copyFromFar(value, MakeFar(env, uint16_t(start)), nameLength + 1);
            if (value[nameLength] == '=' && strnicmp(value, name, nameLength) == 0) {
                uint32_t from = start + nameLength + 1;
                uint32_t n = i - from;
                if (n > uint32_t(kMaxEnvValue - 1)) n = kMaxEnvValue - 1;
                sys::copyFromFar(value, MakeFar(env, uint16_t(from)), n);
                value[n] = 0;
                return value;
            }
        }
        ++i;
    }
    return nullptr;
}

}  // namespace rt
