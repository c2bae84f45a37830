// The shell's file and folder commands: DIR, COPY, DEL/ERASE, REN, MD, CD
// and RD, all through DOS.
#include "platform/dos_abi/errors.h"
#include "rt/rt.h"
#include "standins/command/shell.h"

namespace shell {

namespace {

// DOS's directory attribute bit. FindFirst takes it as the mask that lets folders into a search,
// and callers test it in FoundAttributes() to tell folders from plain files.
constexpr uint8_t kFolder = 0x10;

// The DOS call `function` on the name (through Data().name); 0 or the DOS error.
uint16_t NameCall(uint8_t function, const char* name) {
    // DOS reads the name through a far pointer, so it is first copied into the shared Data().name.
    // A longer name is cut to fit, and whatever that buffer held before is lost.
    ShellData& d = Data();
    rt::strncpy(d.name, name, sizeof d.name - 1);
    d.name[sizeof d.name - 1] = 0;
    FarPtr p = sys::farOf(d.name);
    Regs r;
    // The function number belongs in AH, so 0x41 is sent as AX = 4100h. When the call fails DOS
    // leaves the error code in AX, which is what the caller gets.
    r.ax = uint16_t(function << 8), r.ds = p.seg, r.dx = p.off;
    return rt::dos(r) ? r.ax : 0;
}

// True when a DIR argument names a folder by its form: nothing, or a last
// character '\' or ':' (not the second byte of a double-byte character, as in ソ).
bool EndsInFolder(const char* spec) {
    char last = 0;
    for (size_t i = 0; spec[i];) {
        size_t step = rt::sjisCharBytes(spec + i);
        // A double-byte character resets `last` to 0, so a second byte equal to '\' can't pass for
        // a separator at the end.
        last = step == 1 ? spec[i] : 0;
        i += step;
    }
    return spec[0] == 0 || last == '\\' || last == ':';
}

// True when `name` is a folder on the drive.
bool IsFolder(const char* name) {
    // An empty name must be refused before EndsInFolder, which answers true for it. A name with
    // wildcards is a pattern, even if a folder would match it.
    if (!*name || HasWildcards(name)) return false;
    if (EndsInFolder(name)) return true;
    // A search with kFolder also finds plain files, so the attribute has to be checked too. This
    // search overwrites Data().spec and Data().dta: call IsFolder before starting a
    // FindFirst/FindNext loop, not inside one.
    return FindFirst(name, kFolder) && (FoundAttributes() & kFolder);
}

// path + '\' (unless it ends in one or a ':') + name, into out.
bool JoinPath(const char* path, const char* name, char* out, size_t size) {
    size_t n = rt::strlen(path);
    // Room is counted for a separator and the ending zero whether or not the separator turns out
    // to be needed. When the room is short, `out` is left untouched.
    if (n + 1 + rt::strlen(name) + 1 > size) return false;
    rt::strcpy(out, path);
    // An empty path gets no separator: "" and "X.TXT" give "X.TXT" in the current folder, not
    // "\X.TXT" in the root.
    if (n > 0 && !EndsInFolder(path)) rt::strcat(out, "\\");
    rt::strcat(out, name);
    return true;
}

// A name made from a template with * and ? (REN, COPY): '?' keeps the
// source's character there, '*' the rest of the source's part.
void ApplyTemplate(const char* source, const char* pattern, char* out, size_t size) {
    // Name and extension are matched separately, split at the source's last dot. REPORT.TXT with
    // *.BAK: '*' copies REPORT up to the dot, '.' moves `s` to TXT, and B, A, K are taken
    // literally, giving REPORT.BAK. Dots left at the end are dropped, so README with *.* gives
    // README.
    const char* sourceDot = rt::strrchr(source, '.');
    size_t n = 0;
    const char* s = source;
    bool inExtension = false;
    for (const char* p = pattern; *p && n + 1 < size; ++p) {
        if (*p == '.') {
            inExtension = true;
            // A source without a dot has an empty extension, so '*' and '?' after the pattern's
            // dot add nothing.
            s = sourceDot ? sourceDot + 1 : "";
            out[n++] = '.';
        } else if (*p == '*') {
            const char* end = inExtension || !sourceDot ? s + rt::strlen(s) : sourceDot;
            while (s < end && n + 1 < size) out[n++] = *s++;
        } else if (*p == '?') {
            if (*s && *s != '.') out[n++] = *s++;
        } else {
            out[n++] = *p;
            if (*s && *s != '.') ++s;
        }
    }
    while (n > 0 && out[n - 1] == '.') --n;
    out[n] = 0;
}

// Appends the file `from` to the open file `to`; false when it cannot be read.
bool AppendFile(const char* from, rt::File* to) {
    rt::File* in = rt::fopen(from, "rb");
    if (!in) return false;
    char chunk[512];
    // Writes as many bytes as were read, so a short last piece adds no padding: 1300 bytes go as
    // 512, 512 and 276, and the next read of 0 ends the loop.
    for (size_t got; (got = rt::fread(chunk, 1, sizeof chunk, in)) > 0;) rt::fwrite(chunk, 1, got, to);
    rt::fclose(in);
    return true;
}

bool SameFile(const char* a, const char* b) {
    // Full names are compared, without regard to case, so that two spellings of one file, such as
    // a bare name and the same name with its folder, count as equal. If either can't be resolved
    // the answer is false.
    char ta[rt::kMaxTrueName], tb[rt::kMaxTrueName];
    return rt::truename(a, ta) && rt::truename(b, tb) && rt::stricmp(ta, tb) == 0;
}

// One file copied to another (a new file of that name); false after a message.
bool CopyOne(const char* from, const char* to) {
    // This has to come before the target is opened: "wb" empties an existing file, and a file
    // copied onto itself would be lost before it was read.
    if (SameFile(from, to)) {
        rt::puts("File cannot be copied onto itself\r\n");
        return false;
    }
    rt::File* out = rt::fopen(to, "wb");
    if (!out) {
        rt::puts("File creation error\r\n");
        return false;
    }
    bool ok = AppendFile(from, out);
    rt::fclose(out);
    if (!ok) rt::printf("File not found - %s\r\n", from);
    return ok;
}

// The names `sources` (joined by '+') copied into one file `to`; when `to`
// is one of them, the others are added to its end.
int Concatenate(char* sources, const char* to) {
    const bool intoFirst = SameFile(sources, to) || !*to;
    char first[kPathMax];
    // `first` receives the whole joined list, and turning its '+' signs into zeros leaves the
    // first name alone: "A+B" becomes "A". `sources` itself stays intact for the loop below.
    Word(sources, first, sizeof first);
    for (char* p = first; *p; ++p)
        if (*p == '+') *p = 0;
    const char* target = *to ? to : first;
    rt::File* out = rt::fopen(target, intoFirst ? "ab" : "wb");
    if (!out) {
        rt::puts("File creation error\r\n");
        return 0;
    }
    // Without a target, "A+B" opens A for appending. A's own text is already there, so its turn is
    // skipped and B is added after it.
    bool skipFirst = intoFirst;
    for (char* p = sources; *p;) {
        char* end = p;
        while (*end && *end != '+') ++end;
        // Must be noted before the '+' is overwritten with a zero, or the end of the list could no
        // longer be told from the end of a name.
        const bool last = *end == 0;
        *end = 0;
        // Empty names, as in "A++B", are passed over. A missing file is reported and the remaining
        // ones are still added.
        if (*p && !skipFirst && !AppendFile(p, out)) rt::printf("File not found - %s\r\n", p);
        skipFirst = false;
        if (last) break;
        p = end + 1;
    }
    rt::fclose(out);
    // The count is of files made, not of files read, so a joined copy counts as one.
    return 1;
}

}  // namespace

const char* Word(const char* args, char* out, size_t size) {
    size_t n = 0;
    while (*args && !Blank(*args)) {
        // Characters that don't fit are dropped but still passed over, so the rest of an overlong
        // word isn't taken for the next one. Blanks in front aren't skipped: a caller that may
        // have some must use SkipBlanks first, or the word comes out empty.
        if (n + 1 < size) out[n++] = *args;
        ++args;
    }
    out[n] = 0;
    return args;
}

void CurrentFolder(char* out, size_t size) {
    char dir[rt::kMaxCurrentDir + 1] = "";
    rt::getcurdir(0, dir);
    // DOS gives the current folder without drive or leading '\', so both are put in front. At the
    // root nothing follows "A:\", which PromptText relies on when it tests the fourth character.
    rt::snprintf(out, size, "A:\\%s", dir);
}

bool HasWildcards(const char* s) { return rt::strchr(s, '*') || rt::strchr(s, '?'); }

size_t NameStart(const char* path) {
    // The result is an index just past the last separator: 7 for "A:\DOS\X.COM", 0 for a name
    // without folder or drive. Double-byte characters are stepped over whole, since their second
    // byte can equal '\'.
    size_t start = 0;
    for (size_t i = 0; path[i];) {
        size_t step = rt::sjisCharBytes(path + i);
        if (step == 1 && (path[i] == '\\' || path[i] == '/' || path[i] == ':')) start = i + 1;
        i += step;
    }
    return start;
}

bool InFolderOf(const char* path, const char* name, char* out, size_t size) {
    // A search returns bare names, so the pattern's folder has to be put back before a file can be
    // opened: "\DOS\*.TXT" with "A.TXT" gives "\DOS\A.TXT". On false `out` is unchanged.
    const size_t folder = NameStart(path);
    if (folder + rt::strlen(name) >= size) return false;
    rt::memmove(out, path, folder);
    rt::strcpy(out + folder, name);
    return true;
}

bool FindFirst(const char* pattern, uint8_t attributes) {
    ShellData& d = Data();
    rt::strncpy(d.spec, pattern, sizeof d.spec - 1);
    d.spec[sizeof d.spec - 1] = 0;
    Regs r;
    FarPtr dta = sys::farOf(&d.dta);
    // DOS writes what it finds, and its place in the search, to the current transfer area, so that
    // must point at Data().dta before function 4Eh runs. There is one such area, so a second
    // search replaces the first.
    r.ax = 0x1A00, r.ds = dta.seg, r.dx = dta.off;
    rt::dos(r);
    FarPtr s = sys::farOf(d.spec);
    r = Regs{};
    // The mask adds to ordinary files: 0 finds those without folders, hidden or system files, and
    // kFolder lets folders in as well.
    r.ax = 0x4E00, r.cx = attributes, r.ds = s.seg, r.dx = s.off;
    return !rt::dos(r);
}

bool FindNext() {
    ShellData& d = Data();
    Regs r;
    FarPtr dta = sys::farOf(&d.dta);
    // The transfer area is set again in case something since the last find pointed DOS elsewhere.
    // The contents of Data().dta must be as the last find left them, because the search continues
    // from there.
    r.ax = 0x1A00, r.ds = dta.seg, r.dx = dta.off;
    rt::dos(r);
    r = Regs{};
    r.ax = 0x4F00;
    return !rt::dos(r);
}

// These read the latest find straight from Data().dta, so the pointer and values hold until the
// next search overwrites them.
const char* FoundName() { return Data().dta.name; }
uint8_t FoundAttributes() { return Data().dta.attributes; }
uint32_t FoundSize() { return Data().dta.size; }

void Directory(const char* args) {
    ShellData& d = Data();
    // The first name, and /B: the names only, one a line.
    char spec[kPathMax] = "";
    bool bare = false;
    for (const char* p = SkipBlanks(args); *p; p = SkipBlanks(p)) {
        if (*p == '/') {
            bare = bare || p[1] == 'B' || p[1] == 'b';
            // A '/' at the very end is stepped over alone, so that `p` doesn't run past the ending
            // zero.
            p += p[1] ? 2 : 1;
            continue;
        }
        char word[kPathMax];
        size_t n = 0;
        // Stopping 5 short of the buffer leaves room for what may be added below: '\', "*.*" and
        // the ending zero.
        for (; *p && !Blank(*p) && *p != '/'; ++p)
            if (n + 5 < sizeof word) word[n++] = *p;
        word[n] = 0;
        if (!spec[0]) rt::strcpy(spec, word);
    }
    const bool builtIns = spec[1] == ':' && (spec[0] == 'Z' || spec[0] == 'z');
    if (spec[1] == ':' && !builtIns && spec[0] != 'A' && spec[0] != 'a') {
        // A second floppy drive has no disk in it; no other drive exists.
        if (spec[0] == 'B' || spec[0] == 'b') rt::puts("Not ready reading drive B\r\n");
        else rt::puts("Invalid drive specification\r\n");
        return;
    }
    if (!builtIns && IsFolder(spec) && !EndsInFolder(spec)) rt::strcat(spec, "\\");
    if (EndsInFolder(spec)) rt::strcat(spec, "*.*");
    else if (!rt::strchr(spec + NameStart(spec), '.') && !HasWildcards(spec)) rt::strcat(spec, ".*");
    // The folder shown: the one the pattern names, or the current one.
    char shown[rt::kMaxTrueName] = "Z:\\";
    const size_t cut = NameStart(spec);
    if (!builtIns) {
        char folder[kPathMax];
        rt::memcpy(folder, spec, cut);
        folder[cut] = 0;
        if (cut == 0 || rt::stricmp(folder, "A:") == 0) CurrentFolder(shown, sizeof shown);
        else if (rt::stricmp(folder, "\\") == 0 || rt::stricmp(folder, "A:\\") == 0) rt::strcpy(shown, "A:\\");
        else {
            // The separator at the end is taken off before the name is resolved, so "\DOS\" is
            // looked up as "\DOS". The root was dealt with above, where its '\' is the whole name.
            if (cut > 1 && (folder[cut - 1] == '\\' || folder[cut - 1] == '/')) folder[cut - 1] = 0;
            if (!rt::truename(folder, shown)) {
                rt::puts("Path not found\r\n");
                return;
            }
        }
    }
    if (!bare) rt::printf(" Volume in drive %c has no label\r\n Directory of %s\r\n\r\n", builtIns ? 'Z' : 'A', shown);
    uint32_t files = 0, bytes = 0, builtInCount = 0;
    // Files of the drive, then the programs built into the machine that a
    // pattern for program files in no folder (*.COM, NZ*.C*) matches.
    const char* dot = rt::strrchr(spec + cut, '.');
    // *.COM and A:*.COM ask for programs too, but *.* and README.* don't, since their extension is
    // just ".*". A pattern naming a folder doesn't either.
    const bool asksForPrograms = builtIns || (dot && rt::strcmp(dot, ".*") != 0 && (cut == 0 || (cut == 2 && spec[1] == ':')));
    // Pass 0 lists the drive and pass 1 the built-in programs. A Z: argument goes straight to pass
    // 1 with its pattern as typed; otherwise the drive part is replaced, so A:*.COM is searched
    // again as Z:*.COM.
    for (int pass = builtIns ? 1 : 0; pass < 2; ++pass) {
        char pattern[kPathMax];
        if (pass == 1 && !builtIns) {
            if (!asksForPrograms) break;
            rt::snprintf(pattern, sizeof pattern, "Z:%s", spec + cut);
        } else {
            rt::strcpy(pattern, spec);
        }
        for (bool found = FindFirst(pattern, kFolder); found; found = FindNext()) {
            const dos::Dta& e = d.dta;
            // Both start as zeros and are one longer than the 8 and 3 characters copied in, so
            // they are always terminated.
            char name[9] = {}, ext[4] = {};
            const char* entry = FoundName();
            const char* dot = rt::strchr(entry, '.');
            size_t base = dot ? size_t(dot - entry) : rt::strlen(entry);
            rt::memcpy(name, entry, base < 8 ? base : 8);
            if (dot) rt::strncpy(ext, dot + 1, 3);
            if (bare) {
                rt::printf("%s\r\n", entry);
                ++(pass == 1 ? builtInCount : files);
                continue;
            }
            rt::printf("%-8s %-3s ", name, ext);
            if (pass == 1) {
                rt::puts("<BUILT-IN>\r\n");
                ++builtInCount;
                continue;
            }
            ++files;
            uint16_t time = e.time, date = e.date;
            if (FoundAttributes() & kFolder) rt::puts("     <DIR>");
            else PrintGrouped(FoundSize(), 10);
            // DOS packs the date as years since 1980, month and day in 7, 4 and 5 bits, and the
            // time as hours, minutes and half seconds in 5, 6 and 5. Date 1A4Fh gives 13, 2 and
            // 15, so 1993-02-15; time 6C80h gives 13:36.
            rt::printf("  %04u-%02u-%02u  %02u:%02u\r\n", 1980 + (date >> 9), (date >> 5) & 15, date & 31,
                       time >> 11, (time >> 5) & 63);
            if (!(FoundAttributes() & kFolder)) bytes += FoundSize();
        }
    }
    if (files == 0 && builtInCount == 0) rt::puts("File not found\r\n");
    if (bare) return;
    if (builtInCount > 0) rt::puts("        (<BUILT-IN>: in the machine, run by name; Z:NAME always runs it)\r\n");
    rt::printf("%10lu file(s) ", (unsigned long)files);
    PrintGrouped(bytes, 14);
    rt::puts(" bytes\r\n");
    Regs r;
    r.ax = 0x3600;
    rt::dos(r);
    // Function 36h returns sectors per cluster in AX, bytes per sector in CX and free clusters in
    // BX, or AX = FFFFh for a bad drive. Widening AX first keeps the product in 32 bits: 1 * 1024
    // * 600 is 614400, too big for 16.
    uint32_t free = r.ax == 0xFFFF ? 0 : uint32_t(r.ax) * r.cx * r.bx;
    rt::puts("                     ");
    PrintGrouped(free, 14);
    rt::puts(" bytes free\r\n");
}

void Copy(const char* args) {
    // The names, with blanks around '+' taken out; switches (/A /B /V /Y)
    // change nothing: files are copied byte for byte.
    char joined[kLineMax + 2];
    size_t n = 0;
    for (const char* p = args; *p && n + 1 < sizeof joined; ++p) {
        // "A + B C" becomes "A+B C", so that Word then takes the whole list of sources as one word
        // and C as the target.
        if (Blank(*p) && (SkipBlanks(p)[0] == '+' || (n > 0 && joined[n - 1] == '+'))) continue;
        joined[n++] = *p;
    }
    joined[n] = 0;
    char source[kLineMax + 2] = "", target[kPathMax] = "";
    for (const char* rest = joined; *(rest = SkipBlanks(rest));) {
        char word[kLineMax + 2];
        rest = Word(rest, word, sizeof word);
        if (word[0] == '/') continue;
        if (!source[0]) rt::strcpy(source, word);
        else if (!target[0]) rt::strncpy(target, word, sizeof target - 1);
    }
    if (!source[0]) {
        rt::puts("Required parameter missing\r\n");
        return;
    }
    int copied = 0;
    if (rt::strchr(source, '+')) {
        copied = Concatenate(source, target);
    } else if (!HasWildcards(source)) {
        char to[kPathMax];
        const char* name = source + NameStart(source);
        // Without a target the file keeps its name and goes to the current folder. If it's already
        // there, CopyOne refuses it as the same file.
        if (!target[0]) rt::strcpy(to, name);
        else if (IsFolder(target)) JoinPath(target, name, to, sizeof to);
        else rt::strcpy(to, target);
        if (!FindFirst(source, 0)) rt::printf("File not found - %s\r\n", source);
        else if (CopyOne(source, to)) copied = 1;
    } else {
        // A pattern: each file into the folder, or by the target's
        // pattern, or all of them one after another into one file.
        const bool intoFolder = !target[0] || IsFolder(target);
        const bool byPattern = HasWildcards(target);
        rt::File* together = nullptr;
        if (!intoFolder && !byPattern && !(together = rt::fopen(target, "wb"))) {
            rt::puts("File creation error\r\n");
            return;
        }
        for (bool found = FindFirst(source, 0); found; found = FindNext()) {
            char from[kPathMax], to[kPathMax];
            if (!InFolderOf(source, FoundName(), from, sizeof from)) continue;
            rt::printf("%s\r\n", from);
            uint8_t search[sizeof Data().dta];
            // The search's place is kept in Data().dta, so it is saved around the file work and
            // put back for FindNext.
            rt::memcpy(search, &Data().dta, sizeof search);
            bool ok = false;
            if (together) {
                ok = AppendFile(from, together);
            } else {
                bool named = true;
                if (byPattern) {
                    char name[kPathMax];
                    // The pattern shapes the name alone, and the target's folder is added
                    // afterwards: A.TXT to \OLD\*.BAK becomes A.BAK, then \OLD\A.BAK.
                    ApplyTemplate(FoundName(), target + NameStart(target), name, sizeof name);
                    named = InFolderOf(target, name, to, sizeof to);
                } else {
                    JoinPath(target, FoundName(), to, sizeof to);
                }
                ok = named && CopyOne(from, to);
            }
            rt::memcpy(&Data().dta, search, sizeof search);
            if (ok) ++copied;
        }
        if (together) {
            rt::fclose(together);
            // However many files went in, one file was made.
            copied = copied > 0 ? 1 : 0;
        }
        if (copied == 0 && !together) rt::printf("File not found - %s\r\n", source);
    }
    rt::printf("%9d file(s) copied\r\n", copied);
}

void Delete(const char* args) {
    char spec[kPathMax];
    Word(args, spec, sizeof spec);
    if (!spec[0]) {
        rt::puts("Required parameter missing\r\n");
        return;
    }
    // Naming a folder means the files in it: DEL OLD becomes OLD\*.*, which leads to the question
    // below.
    if (IsFolder(spec)) JoinPath(spec, "*.*", spec, sizeof spec);
    const char* name = spec + NameStart(spec);
    if (rt::strcmp(name, "*.*") == 0 || rt::strcmp(name, "*") == 0) {
        rt::puts("All files in directory will be deleted!\r\nAre you sure (Y/N)?");
        Regs r;
        // Function 01h waits for one key and echoes it, with the character in AL. Anything but Y
        // or y leaves the files alone.
        r.ax = 0x0100;
        rt::dos(r);
        rt::puts("\r\n");
        if (r.al() != 'Y' && r.al() != 'y') return;
    }
    int removed = 0;
    for (bool found = FindFirst(spec, 0); found; found = FindNext()) {
        char path[kPathMax];
        if (!InFolderOf(spec, FoundName(), path, sizeof path)) continue;
        // NameCall uses Data().name and leaves Data().spec and Data().dta alone, so the search can
        // go on after each deletion.
        if (NameCall(0x41, path) == 0) ++removed;
        else rt::printf("Access denied - %s\r\n", path);
    }
    if (removed == 0) rt::puts("File not found\r\n");
}

void Rename(const char* args) {
    char from[kPathMax], to[kPathMax];
    const char* rest = Word(SkipBlanks(args), from, sizeof from);
    Word(SkipBlanks(rest), to, sizeof to);
    if (!from[0] || !to[0]) {
        rt::puts("Required parameter missing\r\n");
        return;
    }
    if (NameStart(to) != 0) {  // the new name stays in the old one's folder
        rt::puts("Invalid parameter\r\n");
        return;
    }
    int renamed = 0;
    bool failed = false;
    for (bool found = FindFirst(from, 0); found; found = FindNext()) {
        char oldPath[kPathMax], newPath[kPathMax], name[kPathMax];
        ApplyTemplate(FoundName(), to, name, sizeof name);
        if (!InFolderOf(from, FoundName(), oldPath, sizeof oldPath) || !InFolderOf(from, name, newPath, sizeof newPath))
            continue;
        ShellData& d = Data();
        // Function 56h needs both names within DOS's reach, the old at DS:DX and the new at ES:DI.
        // Data().spec is free for the second one, as FindNext continues from Data().dta and not
        // from the pattern.
        rt::strcpy(d.spec, newPath);
        rt::strcpy(d.name, oldPath);
        FarPtr o = sys::farOf(d.name), w = sys::farOf(d.spec);
        Regs r;
        r.ax = 0x5600, r.ds = o.seg, r.dx = o.off, r.es = w.seg, r.di = w.off;
        uint8_t search[sizeof d.dta];
        rt::memcpy(search, &d.dta, sizeof search);
        if (rt::dos(r)) failed = true;
        else ++renamed;
        rt::memcpy(&d.dta, search, sizeof search);
        // A name without wildcards stands for one file, so there is nothing more to look for.
        if (!HasWildcards(from)) break;
    }
    if (renamed == 0 || failed) rt::puts("Duplicate file name or file not found\r\n");
}

void MakeFolder(const char* args) {
    char name[kPathMax];
    Word(args, name, sizeof name);
    if (!name[0]) rt::puts("Required parameter missing\r\n");
    else if (NameCall(0x39, name)) rt::puts("Unable to create directory\r\n");
}

void ChangeFolder(const char* args) {
    char name[kPathMax];
    Word(args, name, sizeof name);
    if (!name[0]) {
        char here[kPathMax];
        CurrentFolder(here, sizeof here);
        rt::printf("%s\r\n", here);
    } else if (name[1] == ':' && !name[2]) {
        char here[kPathMax];  // "CD A:" shows that drive's folder
        if (name[0] == 'A' || name[0] == 'a') CurrentFolder(here, sizeof here), rt::printf("%s\r\n", here);
        else rt::puts("Invalid drive specification\r\n");
    } else if (NameCall(0x3B, name)) {
        rt::puts("Invalid directory\r\n");
    }
}

void RemoveFolder(const char* args) {
    char name[kPathMax];
    Word(args, name, sizeof name);
    if (!name[0]) rt::puts("Required parameter missing\r\n");
    else if (uint16_t err = NameCall(0x3A, name))
        rt::puts(err == dos::kErrCurrentFolder ? "Attempt to remove current directory\r\n"
                             : "Invalid path, not directory,\r\nor directory not empty\r\n");
}

}  // namespace shell
