// COMMAND: start-up, the prompt loop, programs and batch files.
#include "common/dos_calls.h"
#include "platform/program_image.h"
#include "rt/rt.h"
#include "standins/command/shell.h"

namespace shell {

namespace {

constexpr uint16_t kBreakHandlerOffset = 0x100;
constexpr uint16_t kEnvironmentBytes = 1024;  // room for SET

bool Blank(char c) { return c == ' ' || c == '\t'; }

const char* SkipBlanks(const char* s) {
    while (Blank(*s)) ++s;
    return s;
}

// INT 23h: a break while a program started from here runs ends that
// program; one at the shell's own prompt only cancels the line.
void OnBreak(Regs& r) { r.setCarry(Data().running != 0); }

// The block DOS gave the environment is just big enough for it: move it
// into one with room for SET.
void GrowEnvironment() {
    uint16_t psp = sys::ownSegment();
    uint16_t old = sys::peek16(MakeFar(psp, rt::kPspEnvironment));
    if (old == 0) return;
    uint16_t size = uint16_t(sys::peek16(MakeFar(uint16_t(old - 1), 3)) * 16u);
    if (size >= kEnvironmentBytes) return;
    Regs r;
    r.ax = 0x4800;
    r.bx = kEnvironmentBytes / 16;
    if (rt::dos(r)) return;
    uint16_t fresh = r.ax;
    sys::fillFar(MakeFar(fresh, 0), 0, kEnvironmentBytes);
    sys::copyFar(MakeFar(fresh, 0), MakeFar(old, 0), size);
    sys::poke16(MakeFar(psp, rt::kPspEnvironment), fresh);
    DosFreeBlock(old);
}

// Asks the console where its cursor is; true with the column (1-based).
int CursorColumn() {
    rt::puts("\x1b[6n");
    char reply[16];
    int n = 0;
    for (;;) {
        Regs r;
        r.ax = 0x0600;
        r.dx = 0x00FF;
        rt::dos(r);
        if (r.zero()) break;
        if (n < int(sizeof reply) - 1) reply[n++] = char(r.al());
        if (r.al() == 'R') break;
    }
    reply[n] = 0;
    int row = 0, column = 0;
    if (rt::sscanf(reply, "\x1b[%d;%dR", &row, &column) != 2) return 1;
    return column;
}

// Starts `name` with `tail` through DOS; the DOS error when it could not.
uint16_t Start(const char* name, const char* tail) {
    ShellData& d = Data();
    rt::strncpy(d.path, name, sizeof d.path - 1);
    d.path[sizeof d.path - 1] = 0;
    size_t n = rt::strlen(tail);
    if (n > kLineMax) n = kLineMax;
    d.tail[0] = uint8_t(n);
    rt::memcpy(d.tail + 1, tail, n);
    d.tail[n + 1] = '\r';
    rt::memset(&d.block, 0, sizeof d.block);
    d.block.tail = sys::farOf(d.tail);
    Regs r;
    r.ax = 0x4B00;
    FarPtr p = sys::farOf(d.path), b = sys::farOf(&d.block);
    r.ds = p.seg, r.dx = p.off, r.es = b.seg, r.bx = b.off;
    d.running = 1;
    bool failed = rt::dos(r);
    d.running = 0;
    if (failed) return r.ax;
    Regs code;
    code.ax = 0x4D00;
    rt::dos(code);
    d.lastCode = code.al();
    return 0;
}

// Starts `name` as Start does; true when it ran or when DOS had no room for
// it, which is said (the search ends there), false when there is no such file.
bool Started(const char* name, const char* tail) {
    uint16_t err = Start(name, tail);
    if (err == 8) rt::puts("Program too big to fit in memory\r\n");
    return err == 0 || err == 8;
}

void RunBatch(const char* path, const char* args, const char* typed);

// A program or batch file by name: NAME.COM, NAME.EXE, NAME.BAT in that
// order unless the name gives its extension.
void RunProgram(const char* word, const char* tail) {
    char name[80];
    rt::strncpy(name, word, sizeof name - 5);
    name[sizeof name - 5] = 0;
    const char* dot = rt::strrchr(name, '.');
    const char* cut = rt::strrchr(name, '\\');
    bool hasExtension = dot && (!cut || dot > cut);
    if (hasExtension && rt::stricmp(dot, ".BAT") == 0) {
        if (rt::fileExists(name)) return RunBatch(name, tail, word);
    } else if (hasExtension) {
        if (Started(name, tail)) return;
    } else {
        size_t n = rt::strlen(name);
        static const char* const kExtensions[] = {".COM", ".EXE"};
        for (const char* ext : kExtensions) {
            rt::strcpy(name + n, ext);
            if (Started(name, tail)) return;
        }
        rt::strcpy(name + n, ".BAT");
        if (rt::fileExists(name)) return RunBatch(name, tail, word);
    }
    rt::puts("Bad command or file name\r\n");
}

// A line for the host runner (".mouse 10 0", ".screenshot x.png"), when
// the machine runs under one that takes them.
void RunDirective(const char* line) {
    ShellData& d = Data();
    rt::strncpy(d.path, line, sizeof d.path - 1);
    d.path[sizeof d.path - 1] = 0;
    if (rt::strlen(line) >= sizeof d.path) {
        rt::puts("Line too long\r\n");
        return;
    }
    Regs r;
    r.ax = 0xFFFF;
    FarPtr p = sys::farOf(d.path);
    r.ds = p.seg, r.dx = p.off;
    sys::intr(kDirectiveVector, r);
    if (r.ax == 0xFFFF) rt::puts("Bad command or file name\r\n");
    else if (r.ax == 3) d.leave = 1;  // the runner restarts the machine
}

// Replaces %0-%9 with the batch file's name and arguments, %% with %.
void Substitute(const char* in, char* out, size_t size, const char* const* params, int count) {
    size_t n = 0;
    for (; *in && n + 1 < size; ++in) {
        if (*in == '%' && in[1] == '%') {
            out[n++] = '%';
            ++in;
        } else if (*in == '%' && in[1] >= '0' && in[1] <= '9') {
            int i = in[1] - '0';
            for (const char* p = i < count ? params[i] : ""; *p && n + 1 < size; ++p) out[n++] = *p;
            ++in;
        } else {
            out[n++] = *in;
        }
    }
    out[n] = 0;
}

// `typed`: the name as the command gave it, which is %0.
void RunBatch(const char* path, const char* args, const char* typed) {
    ShellData& d = Data();
    if (d.batchDepth >= kBatchDepth) {
        rt::puts("Batch files nested too deep\r\n");
        return;
    }
    rt::File* f = rt::fopen(path, "r");
    if (!f) {
        rt::puts("Batch file missing\r\n");
        return;
    }
    char words[kLineMax + 2];
    rt::strncpy(words, args, kLineMax);
    words[kLineMax] = 0;
    const char* params[10] = {typed};
    int count = 1;
    for (char* p = words; *p && count < 10;) {
        while (Blank(*p)) *p++ = 0;
        if (!*p) break;
        params[count++] = p;
        while (*p && !Blank(*p)) ++p;
    }
    ++d.batchDepth;
    const uint8_t echoBefore = d.echoOn;
    char raw[kLineMax + 2], line[kLineMax + 2];
    while (!d.leave && rt::fgets(raw, sizeof raw, f)) {
        size_t n = rt::strlen(raw);
        while (n > 0 && (raw[n - 1] == '\n' || raw[n - 1] == '\r')) raw[--n] = 0;
        Substitute(raw, line, sizeof line, params, count);
        const char* text = SkipBlanks(line);
        bool quiet = *text == '@';
        if (quiet) text = SkipBlanks(text + 1);
        if (!*text || *text == ':') continue;
        if (d.echoOn && !quiet) rt::printf("A>%s\r\n", text);
        RunLine(text);
    }
    rt::fclose(f);
    --d.batchDepth;
    if (d.batchDepth == 0) d.echoOn = echoBefore ? 1 : 0;
}

void Prompt() {
    if (CursorColumn() != 1) rt::puts("\r\n");
    rt::puts("A>");
}

int CommandMain(int, char**) {
    ShellData& d = Data();
    rt::memset(&d, 0, sizeof d);
    d.echoOn = 1;
    DosSetVector(0x23, sys::bindHandler(kBreakHandlerOffset, OnBreak));
    GrowEnvironment();

    char tail[kLineMax + 2];
    uint16_t psp = sys::ownSegment();
    uint8_t n = sys::peek8(MakeFar(psp, rt::kPspTail));
    if (n > kLineMax) n = kLineMax;
    for (uint8_t i = 0; i < n; ++i) tail[i] = char(sys::peek8(MakeFar(psp, uint16_t(rt::kPspTail + 1 + i))));
    tail[n] = 0;
    const char* rest = SkipBlanks(tail);
    if (rest[0] == '/' && (rest[1] == 'C' || rest[1] == 'c')) {
        RunLine(SkipBlanks(rest + 2));
        return d.lastCode;
    }
    // /P: the machine's own shell, which runs AUTOEXEC.BAT unless /D is given too.
    bool startUp = true;
    for (const char* s = rest; *s; ++s) {
        if (s[0] != '/') continue;
        if (s[1] == 'P' || s[1] == 'p') d.root = 1;
        if (s[1] == 'D' || s[1] == 'd') startUp = false;
    }
    if (d.root) {
        rt::puts("HELP lists the commands; EXIT switches the machine off.\r\n");
        if (startUp && rt::fileExists("A:\\AUTOEXEC.BAT")) RunBatch("A:\\AUTOEXEC.BAT", "", "AUTOEXEC");
    }
    while (!d.leave) {
        Prompt();
        if (!ReadLine(2)) continue;
        RememberLine(d.line);
        char line[kLineMax + 2];
        rt::strcpy(line, d.line);
        RunLine(line);
    }
    return 0;
}

void StartCommand() { rt::Start(CommandMain); }

}  // namespace

ShellData& Data() { return sys::ProgramData<ShellData>(); }

void RunLine(const char* text) {
    text = SkipBlanks(text);
    if (!*text) return;
    if (*text == '.') return RunDirective(text);
    char word[80];
    size_t n = 0;
    while (text[n] && !Blank(text[n]) && text[n] != '/' && n + 1 < sizeof word) {
        word[n] = text[n];
        ++n;
        // "ECHO." and "A:" end their word where DOS ends them.
        if (n == 5 && rt::strnicmp(word, "ECHO.", 5) == 0) break;
    }
    word[n] = 0;
    const char* tail = text + n;
    if (n == 5 && word[4] == '.') {
        word[4] = 0;
        tail = text + 4;
    }
    if (RunBuiltin(word, SkipBlanks(tail))) return;
    if (n == 2 && word[1] == ':') {
        if (word[0] != 'A' && word[0] != 'a') rt::puts("Invalid drive specification\r\n");
        return;
    }
    RunProgram(word, tail);
}

}  // namespace shell

extern const pc98::ProgramImage kCommandProgram = {"COMMAND", shell::StartCommand, sizeof(shell::ShellData)};
