// COMMAND: start-up, the prompt loop, command lines (variables, pipes and
// redirection) and programs.
#include "common/dos_calls.h"
#include "platform/dos_abi/directive.h"
#include "platform/dos_abi/errors.h"
#include "platform/dos_abi/mcb.h"
#include "platform/dos_abi/psp.h"
#include "platform/program_image.h"
#include "rt/rt.h"
#include "standins/command/shell.h"

namespace shell {

namespace {

constexpr uint16_t kBreakHandlerOffset = 0x100;
constexpr uint16_t kEnvironmentBytes = 1024;  // room for SET

// INT 23h: a break while a program started from here runs ends that
// program; one at the shell's own prompt only cancels the line.
void OnBreak(Regs& r) { r.setCarry(Data().running != 0); }

// The block DOS gave the environment is just big enough for it: move it
// into one with room for SET.
void GrowEnvironment() {
    uint16_t psp = sys::ownSegment();
    uint16_t old = sys::peek16(MakeFar(psp, dos::kPspEnvironment));
    if (old == 0) return;
    uint16_t size = uint16_t(sys::peek16(MakeFar(uint16_t(old - 1), dos::kMcbSize)) * 16u);
    if (size >= kEnvironmentBytes) return;
    Regs r;
    r.ax = 0x4800;
    r.bx = kEnvironmentBytes / 16;
    if (rt::dos(r)) return;
    uint16_t fresh = r.ax;
    sys::fillFar(MakeFar(fresh, 0), 0, kEnvironmentBytes);
    sys::copyFar(MakeFar(fresh, 0), MakeFar(old, 0), size);
    sys::poke16(MakeFar(psp, dos::kPspEnvironment), fresh);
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
    if (failed) {
        d.lastFailed = 1;
        return r.ax;
    }
    Regs code;
    code.ax = 0x4D00;
    rt::dos(code);
    d.lastCode = code.al();
    if (d.lastCode != 0) d.lastFailed = 1;
    return 0;
}

// Starts `name` as Start does; true when it ran or when DOS had no room for
// it, which is said (the search ends there), false when there is no such file.
bool Started(const char* name, const char* tail) {
    uint16_t err = Start(name, tail);
    if (err == dos::kErrNoMemory) rt::puts("Program too big to fit in memory\r\n");
    return err == dos::kOk || err == dos::kErrNoMemory;
}

// NAME.COM, NAME.EXE, NAME.BAT in `folder` (with its separator, or ""),
// or the extension the name gives; true when one ran.  `called`: a batch
// file comes back to the one that named it (CALL).
bool RunFrom(const char* folder, const char* word, const char* tail, bool called) {
    char name[kPathMax];
    if (rt::strlen(folder) + rt::strlen(word) + 5 > sizeof name) return false;
    rt::strcpy(name, folder);
    rt::strcat(name, word);
    const char* dot = rt::strrchr(name + NameStart(name), '.');
    if (dot && rt::stricmp(dot, ".BAT") == 0) {
        if (!rt::fileExists(name)) return false;
        RunBatch(name, tail, word, called);
        return true;
    }
    if (dot) return Started(name, tail);
    size_t n = rt::strlen(name);
    static const char* const kExtensions[] = {".COM", ".EXE"};
    for (const char* ext : kExtensions) {
        rt::strcpy(name + n, ext);
        if (Started(name, tail)) return true;
    }
    rt::strcpy(name + n, ".BAT");
    if (!rt::fileExists(name)) return false;
    RunBatch(name, tail, word, called);
    return true;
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
    r.ax = dos::kDirectiveUnanswered;
    FarPtr p = sys::farOf(d.path);
    r.ds = p.seg, r.dx = p.off;
    sys::intr(dos::kDirectiveVector, r);
    if (r.ax == dos::kDirectiveUnanswered) rt::puts("Bad command or file name\r\n");
    else if (r.ax == dos::kDirectiveRestart) d.leave = 1;  // the runner restarts the machine
    if (r.ax != dos::kDirectiveDone && r.ax != dos::kDirectiveRestart) d.lastFailed = 1;
}

// One command: its first word names a built-in, a program or a batch file.
void RunCommand(const char* text) {
    text = SkipBlanks(text);
    if (!*text) return;
    if (*text == '.') return RunDirective(text);
    char word[kPathMax];
    size_t n = 0;
    while (text[n] && !Blank(text[n]) && text[n] != '/' && n + 1 < sizeof word) {
        word[n] = text[n];
        ++n;
        // "ECHO." and "CD.." / "CD\" end their word where DOS ends them.
        if (n == 5 && rt::strnicmp(word, "ECHO.", 5) == 0) break;
        if (n == 3 && (word[2] == '.' || word[2] == '\\') &&
            (rt::strnicmp(word, "CD", 2) == 0 || rt::strnicmp(word, "MD", 2) == 0 || rt::strnicmp(word, "RD", 2) == 0)) {
            --n;
            break;
        }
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

// The redirections of one command, taken out of its text.
struct Redirection {
    char in[kPathMax];
    char out[kPathMax];
    bool append;
};

// Splits `text` into the command (into cmd) and its < > >> names; false
// after a message when a name is missing.
bool TakeRedirections(const char* text, char* cmd, size_t size, Redirection& r) {
    size_t n = 0;
    r.in[0] = r.out[0] = 0;
    r.append = false;
    bool quoted = false;
    for (const char* p = text; *p;) {
        if (*p == '"') quoted = !quoted;
        if (quoted || (*p != '<' && *p != '>')) {
            if (n + 1 < size) cmd[n++] = *p;
            ++p;
            continue;
        }
        char* target = *p == '<' ? r.in : r.out;
        if (*p == '>') r.append = p[1] == '>';
        p += (p[0] == '>' && p[1] == '>') ? 2 : 1;
        p = Word(SkipBlanks(p), target, kPathMax);
        if (!*target) {
            rt::puts("Syntax error\r\n");
            return false;
        }
    }
    cmd[n] = 0;
    return true;
}

// Opens the file of a redirection: 0 after a message when it cannot be.
uint16_t OpenFor(const char* name, bool output, bool append) {
    ShellData& d = Data();
    rt::strncpy(d.name, name, sizeof d.name - 1);
    d.name[sizeof d.name - 1] = 0;
    FarPtr p = sys::farOf(d.name);
    Regs r;
    r.ax = output ? (append ? 0x3D01 : 0x3C00) : 0x3D00;
    r.ds = p.seg, r.dx = p.off;
    bool failed = rt::dos(r);
    if (failed && output && append) {  // >> to a new file makes it
        r = Regs{};
        r.ax = 0x3C00, r.ds = p.seg, r.dx = p.off;
        failed = rt::dos(r);
    }
    if (failed) {
        rt::puts(output ? "File creation error\r\n" : "File not found\r\n");
        return 0;
    }
    uint16_t handle = r.ax;
    if (output && append) {
        r = Regs{};
        r.ax = 0x4202, r.bx = handle;
        rt::dos(r);
    }
    return handle;
}

void CloseHandle(uint16_t handle) {
    Regs r;
    r.ax = 0x3E00, r.bx = handle;
    rt::dos(r);
}

// Standard handle `which` stands for `file` (function 46h) while a command
// runs; the entry it had is given back.
uint8_t Redirect(uint16_t file, uint16_t which) {
    FarPtr entry = MakeFar(sys::ownSegment(), uint16_t(dos::kPspHandles + which));
    uint8_t saved = sys::peek8(entry);
    Regs r;
    r.ax = 0x4600, r.bx = file, r.cx = which;
    rt::dos(r);
    return saved;
}

void Restore(uint16_t which, uint8_t saved) {
    sys::poke8(MakeFar(sys::ownSegment(), uint16_t(dos::kPspHandles + which)), saved);
}

// One command of a pipeline with its own redirections; `pipeIn` and
// `pipeOut` are the pipe's temporary files ("" for none).
void RunRedirected(const char* text, const char* pipeIn, const char* pipeOut) {
    char cmd[kLineMax + 2];
    Redirection r;
    if (!TakeRedirections(text, cmd, sizeof cmd, r)) return;
    const char* in = r.in[0] ? r.in : pipeIn;
    const char* out = r.out[0] ? r.out : pipeOut;
    uint16_t inFile = 0, outFile = 0;
    if (*in && !(inFile = OpenFor(in, false, false))) return;
    if (*out && !(outFile = OpenFor(out, true, r.out[0] && r.append))) {
        if (inFile) CloseHandle(inFile);
        return;
    }
    uint8_t savedIn = inFile ? Redirect(inFile, 0) : 0;
    uint8_t savedOut = outFile ? Redirect(outFile, 1) : 0;
    RunCommand(cmd);
    if (outFile) Restore(1, savedOut), CloseHandle(outFile);
    if (inFile) Restore(0, savedIn), CloseHandle(inFile);
}

// A temporary file for a pipe in the root of A: (or %TEMP%), its name into out.
bool TemporaryFile(char* out) {
    ShellData& d = Data();
    const char* temp = rt::getenv("TEMP");
    rt::strcpy(d.name, temp && *temp && rt::strlen(temp) < 60 ? temp : "A:\\");
    FarPtr p = sys::farOf(d.name);
    Regs r;
    r.ax = 0x5A00, r.cx = 0, r.ds = p.seg, r.dx = p.off;
    if (rt::dos(r)) return false;
    CloseHandle(r.ax);
    rt::strcpy(out, d.name);
    return true;
}

void RemoveFile(const char* name) {
    ShellData& d = Data();
    rt::strcpy(d.name, name);
    FarPtr p = sys::farOf(d.name);
    Regs r;
    r.ax = 0x4100, r.ds = p.seg, r.dx = p.off;
    rt::dos(r);
}

void Prompt() {
    if (CursorColumn() != 1) rt::puts("\r\n");
    char text[kPathMax];
    PromptText(text, sizeof text);
    rt::puts(text);
}

int CommandMain(int, char**) {
    ShellData& d = Data();
    rt::memset(&d, 0, sizeof d);
    d.echoOn = 1;
    DosSetVector(0x23, sys::bindHandler(kBreakHandlerOffset, OnBreak));
    GrowEnvironment();

    char tail[kLineMax + 2];
    uint16_t psp = sys::ownSegment();
    uint8_t n = sys::peek8(MakeFar(psp, dos::kPspTailLength));
    if (n > kLineMax) n = kLineMax;
    for (uint8_t i = 0; i < n; ++i) tail[i] = char(sys::peek8(MakeFar(psp, uint16_t(dos::kPspTail + i))));
    tail[n] = 0;
    const char* rest = SkipBlanks(tail);
    char line[kLineMax + 2];
    if (rest[0] == '/' && (rest[1] == 'C' || rest[1] == 'c')) {
        Expand(SkipBlanks(rest + 2), line, sizeof line, nullptr);
        RunLine(line);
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
        if (startUp && rt::fileExists("A:\\AUTOEXEC.BAT")) RunBatch("A:\\AUTOEXEC.BAT", "", "AUTOEXEC", true);
    }
    while (!d.leave) {
        Prompt();
        char text[kPathMax];
        PromptText(text, sizeof text);
        if (!ReadLine(int(rt::strlen(text)))) continue;
        RememberLine(d.line);
        Expand(d.line, line, sizeof line, nullptr);
        // EXIT answers whether the command before it failed.
        const uint8_t failedBefore = d.lastFailed;
        d.lastFailed = 0;
        RunLine(line);
        if (d.leave && !d.lastFailed) d.lastFailed = failedBefore;
    }
    return d.lastFailed;
}

void StartCommand() { rt::Start(CommandMain); }

}  // namespace

ShellData& Data() { return sys::ProgramData<ShellData>(); }

bool Blank(char c) { return c == ' ' || c == '\t'; }

const char* SkipBlanks(const char* s) {
    while (Blank(*s)) ++s;
    return s;
}

void RunProgram(const char* word, const char* tail, bool called) {
    if (RunFrom("", word, tail, called)) return;
    // Then the folders of PATH, for a name without a folder of its own.
    const char* path = rt::getenv("PATH");
    if (path && NameStart(word) == 0) {
        char folders[kLineMax + 2];
        rt::strncpy(folders, path, sizeof folders - 1);
        folders[sizeof folders - 1] = 0;
        for (char* p = folders; *p;) {
            char* end = p;
            while (*end && *end != ';') ++end;
            const bool last = *end == 0;
            *end = 0;
            char folder[kPathMax];
            size_t n = rt::strlen(p);
            if (n > 0 && n + 2 < sizeof folder) {
                rt::strcpy(folder, p);
                if (folder[n - 1] != '\\' && folder[n - 1] != ':') rt::strcat(folder, "\\");
                if (RunFrom(folder, word, tail, called)) return;
            }
            if (last) break;
            p = end + 1;
        }
    }
    rt::puts("Bad command or file name\r\n");
    Data().lastFailed = 1;
}

void RunLine(const char* text) {
    text = SkipBlanks(text);
    if (!*text) return;
    if (*text == '.') return RunDirective(text);
    // A pipeline: each command's output is the next one's input, through
    // temporary files.
    const char* bar = nullptr;
    bool quoted = false;
    for (const char* p = text; *p && !bar; ++p) {
        if (*p == '"') quoted = !quoted;
        else if (*p == '|' && !quoted) bar = p;
    }
    if (!bar) return RunRedirected(text, "", "");
    char previous[kPathMax] = "";
    for (const char* segment = text; segment;) {
        const char* end = segment;
        quoted = false;
        while (*end && (quoted || *end != '|')) {
            if (*end == '"') quoted = !quoted;
            ++end;
        }
        char command[kLineMax + 2];
        size_t n = size_t(end - segment) < sizeof command - 1 ? size_t(end - segment) : sizeof command - 1;
        rt::memcpy(command, segment, n);
        command[n] = 0;
        char next[kPathMax] = "";
        if (*end == '|' && !TemporaryFile(next)) {
            rt::puts("Intermediate file error during pipe\r\n");
            break;
        }
        RunRedirected(command, previous, next);
        if (*previous) RemoveFile(previous);
        rt::strcpy(previous, next);
        segment = *end == '|' ? end + 1 : nullptr;
    }
    if (*previous) RemoveFile(previous);
}

void Expand(const char* in, char* out, size_t size, const BatchFrame* frame) {
    size_t n = 0;
    auto put = [&](const char* s) {
        for (; *s && n + 1 < size; ++s) out[n++] = *s;
    };
    for (; *in && n + 1 < size; ++in) {
        if (*in != '%') {
            out[n++] = *in;
            continue;
        }
        if (frame && in[1] == '%') {
            out[n++] = '%';
            ++in;
            continue;
        }
        if (frame && in[1] >= '0' && in[1] <= '9') {
            char arg[kLineMax + 2];
            put(BatchParameter(*frame, in[1] - '0', arg, sizeof arg));
            ++in;
            continue;
        }
        // %NAME%: a variable of the environment (nothing when it is not set);
        // a % that opens no such name stays.
        const char* close = in + 1;
        while (*close && *close != '%' && !Blank(*close)) ++close;
        if (*close != '%' || close == in + 1 || size_t(close - in) > 64) {
            out[n++] = *in;
            continue;
        }
        char name[66];
        rt::memcpy(name, in + 1, size_t(close - in - 1));
        name[close - in - 1] = 0;
        const char* value = rt::getenv(name);
        if (!value) {
            rt::strupr(name);
            value = rt::getenv(name);
        }
        put(value ? value : "");
        in = close;
    }
    out[n] = 0;
}

void PromptText(char* out, size_t size) {
    char folder[kPathMax];
    CurrentFolder(folder, sizeof folder);
    const char* spec = rt::getenv("PROMPT");
    char copy[kPathMax];
    // Without PROMPT: "A>" at the root, the folder too inside one.
    if (!spec || !*spec) spec = folder[3] ? "$P$G" : "$N$G";
    rt::strncpy(copy, spec, sizeof copy - 1);
    copy[sizeof copy - 1] = 0;
    size_t n = 0;
    auto put = [&](const char* s) {
        for (; *s && n + 1 < size; ++s) out[n++] = *s;
    };
    for (const char* p = copy; *p && n + 1 < size; ++p) {
        if (*p != '$' || !p[1]) {
            out[n++] = *p;
            continue;
        }
        switch (rt::toupper(*++p)) {
            case 'P': put(folder); break;
            case 'N': put("A"); break;
            case 'G': put(">"); break;
            case 'L': put("<"); break;
            case 'B': put("|"); break;
            case 'Q': put("="); break;
            case '$': put("$"); break;
            case '_': put("\r\n"); break;
            case 'E': put("\x1b"); break;
            case 'H': put("\b"); break;
            default: break;
        }
    }
    out[n] = 0;
}

}  // namespace shell

extern const pc98::ProgramImage kCommandProgram = {"COMMAND", shell::StartCommand, sizeof(shell::ShellData)};
