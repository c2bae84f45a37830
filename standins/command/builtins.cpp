// The commands COMMAND carries out itself.
#include "rt/rt.h"
#include "standins/command/shell.h"

namespace shell {

namespace {

// The environment is a run of zero-terminated strings closed by an empty one, so a zero where a
// string should begin ends the outer loop.
void PrintEnvironment() {
    uint16_t env = sys::peek16(MakeFar(sys::ownSegment(), rt::kPspEnvironment));
    if (env == 0) return;
    char text[256];
    uint16_t at = 0;
    while (sys::peek8(MakeFar(env, at)) != 0) {
        size_t n = 0;
        // Characters beyond the 255 that fit are dropped, but the offset still runs on to the
        // terminator, so the next string is found correctly.
        for (uint8_t c; (c = sys::peek8(MakeFar(env, at))) != 0; ++at)
            if (n + 1 < sizeof text) text[n++] = char(c);
        text[n] = 0;
        ++at;
        rt::printf("%s\r\n", text);
    }
}

// SET NAME=VALUE in the shell's own environment (the one its programs get
// a copy of); an empty value takes the name out.
void SetVariable(const char* args) {
    const char* eq = rt::strchr(args, '=');
    // Both a missing '=' and an empty name, as in "=X", are refused before the environment is
    // touched.
    if (!eq || eq == args) {
        rt::puts("Syntax error\r\n");
        return;
    }
    char name[64];
    size_t nameLength = size_t(eq - args);
    if (nameLength >= sizeof name) nameLength = sizeof name - 1;
    rt::memcpy(name, args, nameLength);
    name[nameLength] = 0;
    // Names are stored in capitals, while the value keeps its case.
    rt::strupr(name);
    uint16_t env = sys::peek16(MakeFar(sys::ownSegment(), rt::kPspEnvironment));
    if (env == 0) return;
    // The memory control block lies one paragraph below the environment and holds its size in
    // paragraphs at offset 3: 64 there means 1024 bytes.
    uint16_t size = uint16_t(sys::peek16(MakeFar(uint16_t(env - 1), 3)) * 16u);
    // Copy the other strings down over the old one, then add the new one.
    uint16_t from = 0, to = 0;
    // from reads ahead while to marks the end of the strings kept so far. to never passes start,
    // so a string not yet examined is not overwritten.
    while (sys::peek8(MakeFar(env, from)) != 0) {
        uint16_t start = from;
        while (sys::peek8(MakeFar(env, from)) != 0) ++from;
        ++from;
        // The '=' must follow directly: for PATH, the string PATHEXT=X has 'E' at offset 4 and is
        // kept. The length test comes first so that the look at that offset stays within the
        // string.
        bool same = size_t(from - start) > nameLength && sys::peek8(MakeFar(env, uint16_t(start + nameLength))) == '=';
        for (size_t i = 0; same && i < nameLength; ++i)
            same = rt::toupper(sys::peek8(MakeFar(env, uint16_t(start + i)))) == name[i];
        if (same) continue;
        // Until a string has been dropped, to equals start and nothing needs moving. The length
        // includes the terminator.
        if (to != start) sys::copyFar(MakeFar(env, to), MakeFar(env, start), from - start);
        to = uint16_t(to + (from - start));
    }
    const char* value = eq + 1;
    size_t valueLength = rt::strlen(value);
    if (valueLength > 0) {
        // The 1 is for '=', the 2 for the string's own zero and the empty string that closes the
        // block. A=B in an empty environment needs 0 + 1 + 1 + 1 + 2 = 5 bytes.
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
    // Writes the closing zero and also wipes what is left of strings that were moved down or
    // removed.
    sys::fillFar(MakeFar(env, to), 0, size_t(size - to));
}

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

// True when a DIR argument names a folder: nothing, or a last character
// '\' or ':' (not the second byte of a double-byte character, as in ソ).
bool EndsInFolder(const char* spec) {
    char last = 0;
    for (size_t i = 0; spec[i];) {
        size_t step = rt::sjisCharBytes(spec + i);
        // A double-byte character leaves 0 here, which matches neither '\' nor ':'.
        last = step == 1 ? spec[i] : 0;
        i += step;
    }
    return spec[0] == 0 || last == '\\' || last == ':';
}

void Directory(const char* args) {
    ShellData& d = Data();
    char spec[80];
    // Stops at 75 characters, which leaves room for the "*.*" or ".*" added below and the
    // terminator. A '/' also ends the name, so switches are ignored.
    size_t n = 0;
    while (args[n] && args[n] != ' ' && args[n] != '/' && n + 5 < sizeof spec) spec[n] = args[n], ++n;
    spec[n] = 0;
    // Completes the pattern: "A:" becomes "A:*.*" and README becomes README.*, while a name that
    // already has a dot or wildcard stays as typed.
    if (EndsInFolder(spec)) rt::strcat(spec, "*.*");
    else if (!rt::strchr(spec, '.') && !rt::strchr(spec, '*') && !rt::strchr(spec, '?')) rt::strcat(spec, ".*");
    rt::strcpy(d.spec, spec);
    Regs r;
    FarPtr dta = sys::farOf(d.dta);
    // Function 1Ah points DOS at d.dta for its search results. It must come before the search, and
    // d.dta must stay untouched between matches because DOS continues from the state it keeps
    // there.
    r.ax = 0x1A00, r.ds = dta.seg, r.dx = dta.off;
    rt::dos(r);
    rt::puts(" Volume in drive A has no label\r\n Directory of A:\\\r\n\r\n");
    uint32_t files = 0, bytes = 0;
    FarPtr s = sys::farOf(d.spec);
    r = Regs{};
    // Attribute 10h makes the search return folders as well as ordinary files.
    r.ax = 0x4E00, r.cx = 0x10, r.ds = s.seg, r.dx = s.off;
    // Function 4Eh finds the first match and 4Fh each later one. Any failure ends the loop, so "no
    // more files" and a bad path look alike here.
    for (bool failed = rt::dos(r); !failed; r = Regs{}, r.ax = 0x4F00, failed = rt::dos(r)) {
        const uint8_t* e = d.dta;
        char name[9] = {}, ext[4] = {};
        const char* found = reinterpret_cast<const char*>(e + 0x1E);
        const char* dot = rt::strchr(found, '.');
        size_t base = dot ? size_t(dot - found) : rt::strlen(found);
        rt::memcpy(name, found, base < 8 ? base : 8);
        if (dot) rt::strncpy(ext, dot + 1, 3);
        uint16_t time = uint16_t(e[0x16] | e[0x17] << 8), date = uint16_t(e[0x18] | e[0x19] << 8);
        // The size is two little-endian words. The high one is widened before the shift so that
        // its top bit does not land in a signed int.
        uint32_t size = uint32_t(e[0x1A] | e[0x1B] << 8) | uint32_t(e[0x1C] | e[0x1D] << 8) << 16;
        rt::printf("%-8s %-3s ", name, ext);
        if (e[0x15] & 0x10) rt::puts("     <DIR>");
        else PrintGrouped(size, 10);
        // The date packs years since 1980, month and day into 7, 4 and 5 bits: 2821h gives 20, 1
        // and 1, or 2000-01-01. The low five bits of the time, its seconds, are not shown.
        rt::printf("  %04u-%02u-%02u  %02u:%02u\r\n", 1980 + (date >> 9), (date >> 5) & 15, date & 31,
                   time >> 11, (time >> 5) & 63);
        ++files;
        if (!(e[0x15] & 0x10)) bytes += size;
    }
    if (files == 0) rt::puts("File not found\r\n");
    rt::printf("%10lu file(s) ", (unsigned long)files);
    PrintGrouped(bytes, 14);
    rt::puts(" bytes\r\n");
    r = Regs{};
    r.ax = 0x3600;
    rt::dos(r);
    // Function 36h returns sectors per cluster in AX, bytes per sector in CX and free clusters in
    // BX, or FFFFh in AX for an invalid drive. The cast makes the product 32 bits wide.
    uint32_t free = r.ax == 0xFFFF ? 0 : uint32_t(r.ax) * r.cx * r.bx;
    rt::puts("                     ");
    PrintGrouped(free, 14);
    rt::puts(" bytes free\r\n");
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

void Help() {
    rt::puts("Commands of the machine's shell:\r\n"
             "  DIR [name]     files on drive A: (* and ? allowed), their sizes and dates\r\n"
             "  TYPE file      shows a text file\r\n"
             "  CLS            clears the screen\r\n"
             "  MEM            the memory blocks with their owners\r\n"
             "  SET [n=value]  shows or sets the environment\r\n"
             "  ECHO [text]    shows the text; ECHO ON/OFF for batch files\r\n"
             "  VER            the DOS version\r\n"
             "  REM, PAUSE     a remark, a wait for a key (batch files)\r\n"
             "  EXIT           leaves this shell\r\n"
             "Any other name runs a program (NAME.COM, NAME.EXE) or a batch file\r\n"
             "(NAME.BAT, line by line with %1-%9 for its arguments); AUTOEXEC.BAT runs\r\n"
             "when the machine starts.  Keys: cursor left/right, BS, DEL, INS, HOME;\r\n"
             "up/down bring back earlier lines; ESC empties the line; STOP (Ctrl-C at\r\n"
             "a terminal) breaks a program.  Lines starting with '.' are the runner's\r\n"
             "directives (.mouse, .key, .screenshot, ...).\r\n");
    if (Data().root) rt::puts("EXIT here switches the machine off (so does closing its window).\r\n");
}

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

// The result tells whether the word is a built-in, not whether the command succeeded. On false
// RunLine goes on to look for a program or batch file of that name.
bool RunBuiltin(const char* word, const char* args) {
    if (rt::stricmp(word, "DIR") == 0) Directory(args);
    else if (rt::stricmp(word, "TYPE") == 0) Type(args);
    else if (rt::stricmp(word, "CLS") == 0) rt::puts("\x1b[2J");
    else if (rt::stricmp(word, "VER") == 0) {
        Regs r;
        // Function 30h returns the major version in AL and the minor in AH, printed with two
        // digits so that 5 and 0 show as 5.00.
        r.ax = 0x3000;
        rt::dos(r);
        rt::printf("\r\nMS-DOS Version %u.%02u\r\n\r\n", r.al(), r.ah());
    } else if (rt::stricmp(word, "MEM") == 0) ListMemory();
    else if (rt::stricmp(word, "SET") == 0) {
        if (*args) SetVariable(args);
        else PrintEnvironment();
    } else if (rt::stricmp(word, "ECHO") == 0) Echo(args);
    else if (rt::stricmp(word, "EXIT") == 0) Data().leave = 1;
    else if (rt::stricmp(word, "HELP") == 0) Help();
    else if (rt::stricmp(word, "REM") == 0) {
    } else if (rt::stricmp(word, "PAUSE") == 0) {
        rt::puts("Strike a key when ready . . . ");
        rt::getch();
        rt::puts("\r\n");
    } else return false;
    return true;
}

}  // namespace shell
