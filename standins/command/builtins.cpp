// The commands COMMAND carries out itself.
#include "platform/dos_abi/mcb.h"
#include "platform/dos_abi/psp.h"
#include "rt/rt.h"
#include "standins/command/shell.h"

namespace shell {

namespace {

void PrintEnvironment() {
    uint16_t env = sys::peek16(MakeFar(sys::ownSegment(), dos::kPspEnvironment));
    if (env == 0) return;
    char text[256];
    uint16_t at = 0;
    while (sys::peek8(MakeFar(env, at)) != 0) {
        size_t n = 0;
        for (uint8_t c; (c = sys::peek8(MakeFar(env, at))) != 0; ++at)
            if (n + 1 < sizeof text) text[n++] = char(c);
        text[n] = 0;
        ++at;
        rt::printf("%s\r\n", text);
    }
}

}  // namespace

// SET NAME=VALUE in the shell's own environment (the one its programs get
// a copy of); an empty value takes the name out.
void SetVariable(const char* args) {
    const char* eq = rt::strchr(args, '=');
    if (!eq || eq == args) {
        rt::puts("Syntax error\r\n");
        return;
    }
    char name[64];
    size_t nameLength = size_t(eq - args);
    if (nameLength >= sizeof name) nameLength = sizeof name - 1;
    rt::memcpy(name, args, nameLength);
    name[nameLength] = 0;
    rt::strupr(name);
    uint16_t env = sys::peek16(MakeFar(sys::ownSegment(), dos::kPspEnvironment));
    if (env == 0) return;
    uint16_t size = uint16_t(sys::peek16(MakeFar(uint16_t(env - 1), dos::kMcbSize)) * 16u);
    // Copy the other strings down over the old one, then add the new one.
    uint16_t from = 0, to = 0;
    while (sys::peek8(MakeFar(env, from)) != 0) {
        uint16_t start = from;
        while (sys::peek8(MakeFar(env, from)) != 0) ++from;
        ++from;
        bool same = size_t(from - start) > nameLength && sys::peek8(MakeFar(env, uint16_t(start + nameLength))) == '=';
        for (size_t i = 0; same && i < nameLength; ++i)
            same = rt::toupper(sys::peek8(MakeFar(env, uint16_t(start + i)))) == name[i];
        if (same) continue;
        if (to != start) sys::copyFar(MakeFar(env, to), MakeFar(env, start), from - start);
        to = uint16_t(to + (from - start));
    }
    const char* value = eq + 1;
    size_t valueLength = rt::strlen(value);
    if (valueLength > 0) {
        if (to + nameLength + 1 + valueLength + 2 > size) {
            rt::puts("Out of environment space\r\n");
        } else {
            sys::copyToFar(MakeFar(env, to), name, nameLength);
            sys::poke8(MakeFar(env, uint16_t(to + nameLength)), '=');
            sys::copyToFar(MakeFar(env, uint16_t(to + nameLength + 1)), value, valueLength);
            to = uint16_t(to + nameLength + 1 + valueLength);
            sys::poke8(MakeFar(env, to++), 0);
        }
    }
    sys::fillFar(MakeFar(env, to), 0, size_t(size - to));
}

namespace {

void Type(const char* args) {
    if (!*args) {
        rt::puts("Required parameter missing\r\n");
        return;
    }
    char name[80];
    size_t n = 0;
    while (args[n] && args[n] != ' ' && n + 1 < sizeof name) name[n] = args[n], ++n;
    name[n] = 0;
    rt::File* f = rt::fopen(name, "rb");
    if (!f) {
        rt::printf("File not found - %s\r\n", name);
        return;
    }
    char chunk[512];
    for (size_t got; (got = rt::fread(chunk, 1, sizeof chunk, f)) > 0;) {
        // 1Ah (Ctrl-Z) marks the end of a DOS text file. Output stops just before it, and the
        // shortened count then ends the reading loop.
        size_t keep = 0;
        while (keep < got && chunk[keep] != 0x1A) ++keep;
        rt::writeHandle(rt::kStdout, chunk, keep);
        if (keep < got) break;
    }
    rt::fclose(f);
}

void Echo(const char* args) {
    ShellData& d = Data();
    // Tested first, so "ECHO.ON" prints ON instead of changing the setting, and "ECHO." prints an
    // empty line.
    if (args[0] == '.') {
        rt::printf("%s\r\n", args + 1);
    } else if (!*args) {
        rt::printf("ECHO is %s\r\n", d.echoOn ? "on" : "off");
    } else if (rt::stricmp(args, "ON") == 0 || rt::stricmp(args, "OFF") == 0) {
        d.echoOn = rt::stricmp(args, "ON") == 0;
    } else {
        rt::printf("%s\r\n", args);
    }
}

void Cls(const char*) { rt::puts("\x1b[2J"); }

void Ver(const char*) {
    Regs r;
    r.ax = 0x3000;
    rt::dos(r);
    rt::printf("\r\nMS-DOS Version %u.%02u\r\n\r\n", r.al(), r.ah());
}

void Mem(const char*) { ListMemory(); }

void Set(const char* args) {
    if (*args) SetVariable(args);
    else PrintEnvironment();
}

void Exit(const char*) { Data().leave = 1; }
void HelpCommand(const char*) { Help(); }
void Rem(const char*) {}

void Pause(const char*) {
    rt::puts("Strike a key when ready . . . ");
    rt::getch();
    rt::puts("\r\n");
}

// PATH: shows the folders searched for programs; PATH ; clears them.
void Path(const char* args) {
    if (!*args) {
        const char* path = rt::getenv("PATH");
        if (path && *path) rt::printf("PATH=%s\r\n", path);
        else rt::puts("No Path\r\n");
        return;
    }
    char assignment[kLineMax + 8];
    rt::snprintf(assignment, sizeof assignment, "PATH=%s", rt::strcmp(args, ";") == 0 ? "" : args);
    SetVariable(assignment);
}

// PROMPT text ($P the folder, $G >, $N the drive, $_ a new line, ...);
// PROMPT alone goes back to the default.
void PromptCommand(const char* args) {
    char assignment[kLineMax + 8];
    rt::snprintf(assignment, sizeof assignment, "PROMPT=%s", args);
    SetVariable(assignment);
}

// The commands the shell carries out itself, with what HELP says of them
// (an alias has none).
struct Builtin {
    const char* name;
    void (*run)(const char* args);
    const char* usage;
    const char* help;
};

constexpr Builtin kBuiltins[] = {
    {"DIR", Directory, "DIR [name] [/B]", "files, folders (* and ?; /B: names only), built-in programs"},
    {"COPY", Copy, "COPY from [to]", "copies files (* and ?; a+b joins them; /B)"},
    {"DEL", Delete, "DEL name", "deletes files (* and ?)"},
    {"ERASE", Delete, "ERASE name", "the same as DEL"},
    {"REN", Rename, "REN old new", "renames files (* and ? in both)"},
    {"RENAME", Rename, nullptr, nullptr},
    {"MD", MakeFolder, "MD folder", "makes a folder (MKDIR)"},
    {"MKDIR", MakeFolder, nullptr, nullptr},
    {"CD", ChangeFolder, "CD [folder]", "shows or changes the current folder (CHDIR, CD ..)"},
    {"CHDIR", ChangeFolder, nullptr, nullptr},
    {"RD", RemoveFolder, "RD folder", "removes an empty folder (RMDIR)"},
    {"RMDIR", RemoveFolder, nullptr, nullptr},
    {"TYPE", Type, "TYPE file", "shows a text file"},
    {"CLS", Cls, "CLS", "clears the screen"},
    {"MEM", Mem, "MEM", "the memory blocks with their owners"},
    {"SET", Set, "SET [n=value]", "shows or sets the environment"},
    {"PATH", Path, "PATH [folders]", "folders searched for programs (PATH ; none)"},
    {"PROMPT", PromptCommand, "PROMPT [text]", "the prompt: $P folder, $G >, $N drive, $_ new line"},
    {"ECHO", Echo, "ECHO [text]", "shows the text; ECHO ON/OFF for batch files"},
    {"VER", Ver, "VER", "the DOS version"},
    {"REM", Rem, "REM [text]", "a remark (batch files)"},
    {"PAUSE", Pause, "PAUSE", "waits for a key (batch files)"},
    {"IF", If, "IF [NOT] c cmd", "cmd when c holds: ERRORLEVEL n, EXIST file or a==b"},
    {"GOTO", Goto, "GOTO label", "goes on after the line :label (batch files)"},
    {"CALL", Call, "CALL batch", "runs a batch file and comes back"},
    {"SHIFT", Shift, "SHIFT", "moves %1-%9 down by one (batch files)"},
    {"FOR", For, "FOR %v IN (s) DO", "a command for each word or file of the set s"},
    {"HELP", HelpCommand, "HELP", "this list"},
    {"EXIT", Exit, "EXIT", "leaves this shell"},
};

// The suite's programs, which the machine has built in.
struct SuiteProgram {
    const char* name;
    const char* purpose;
};

constexpr SuiteProgram kSuitePrograms[] = {
    {"NEZMO", "the resident mouse driver (NEZMO /R removes it)"},
    {"NZMUT", "sets the driver: special functions, cursor sets (/C), rates (/Z)"},
    {"NCG", "grabs a 16x16 picture of the graphic screen into a .CUR file"},
    {"NZMMK", "compiles a .NZS cursor-set script into a .NZM set"},
    {"NZMDEC", "takes a .NZM set apart into script, comment and pictures"},
    {"DESKTOP", "an application that draws a desktop and polls the mouse"},
    {"PAL98", "a resident palette keeper (the sync editor reads it)"},
    {"HOOKVEC", "a resident program that takes over a vector (a test aid)"},
};

}  // namespace

// Collects the digits last to first, then writes them back with a comma wherever a multiple of
// three remains: 1234567 becomes 1,234,567. width counts the commas too; a longer number is
// printed whole, without padding.
void PrintGrouped(uint32_t n, int width) {
    char digits[16], out[24];
    int count = 0;
    // Runs at least once, so that 0 prints as "0".
    do {
        digits[count++] = char('0' + n % 10);
        n /= 10;
    } while (n > 0);
    int length = 0;
    for (int i = count - 1; i >= 0; --i) {
        out[length++] = digits[i];
        if (i > 0 && i % 3 == 0) out[length++] = ',';
    }
    out[length] = 0;
    for (int pad = width - length; pad > 0; --pad) rt::putchar(' ');
    rt::puts(out);
}

bool RunBuiltin(const char* word, const char* args) {
    for (const Builtin& b : kBuiltins) {
        if (rt::stricmp(word, b.name) == 0) {
            b.run(args);
            return true;
        }
    }
    return false;
}

void Help() {
    rt::puts("Commands of the machine's shell:\r\n");
    for (const Builtin& b : kBuiltins)
        if (b.help) rt::printf("  %-16s %s\r\n", b.usage, b.help);
    rt::puts("Programs of the suite (built in; a file of the same name on the drive\r\n"
             "runs instead, Z:NAME always runs the built-in one):\r\n");
    for (const SuiteProgram& p : kSuitePrograms) rt::printf("  %-8s %s\r\n", p.name, p.purpose);
    rt::puts("Any other name runs a program (NAME.COM, NAME.EXE) or a batch file\r\n"
             "(NAME.BAT: %1-%9, GOTO, CALL, SHIFT, FOR, IF), from the current folder,\r\n"
             "then from the folders of PATH.  %NAME% is a variable of the environment;\r\n"
             "> file, >> file, < file and | redirect a command's output and input.\r\n"
             "Keys: cursor left/right, BS, DEL, INS, HOME; up/down bring back earlier\r\n"
             "lines; ESC empties the line; STOP (Ctrl-C at a terminal) breaks a program.\r\n"
             "Lines starting with '.' are the runner's directives (.mouse, .key, ...).\r\n");
    if (Data().root) rt::puts("EXIT here switches the machine off (so does closing its window).\r\n");
}

}  // namespace shell
