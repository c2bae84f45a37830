// Batch files and the commands made for them: CALL, GOTO, SHIFT, FOR, IF.
// A batch file that names another one without CALL hands over to it, as
// in DOS; with CALL it goes on afterwards.
#include "rt/rt.h"
#include "standins/command/shell.h"

namespace shell {

namespace {

BatchFrame* CurrentFrame() {
    ShellData& d = Data();
    return d.batchDepth > 0 ? &d.batch[d.batchDepth - 1] : nullptr;
}

// Reads on to the line ":label" (the label compared without case, up to a
// blank); false when the file has no such label.
bool SeekLabel(rt::File* f, const char* label) {
    char raw[kLineMax + 2];
    while (rt::fgets(raw, sizeof raw, f)) {
        const char* p = SkipBlanks(raw);
        if (*p != ':') continue;
        char name[sizeof Data().gotoLabel];
        Word(p + 1, name, sizeof name);
        size_t n = rt::strlen(name);
        while (n > 0 && (name[n - 1] == '\n' || name[n - 1] == '\r')) name[--n] = 0;
        if (rt::stricmp(name, label) == 0) return true;
    }
    return false;
}

// The items of FOR's set: each word, or the files a pattern matches (with
// the pattern's folder in front), for `body` with %v replaced.
void ForEach(const char* item, char variable, const char* body) {
    char names[kPathMax];
    bool pattern = HasWildcards(item);
    if (pattern && !FindFirst(item, 0)) return;
    do {
        const char* value = item;
        if (pattern) {
            if (!InFolderOf(item, FoundName(), names, sizeof names)) continue;
            value = names;
        }
        char line[kLineMax + 2];
        size_t n = 0;
        for (const char* p = body; *p && n + 1 < sizeof line; ++p) {
            if (p[0] == '%' && p[1] == variable) {
                for (const char* v = value; *v && n + 1 < sizeof line; ++v) line[n++] = *v;
                ++p;
            } else {
                line[n++] = *p;
            }
        }
        line[n] = 0;
        // The command may search too: the search of the set goes on after it.
        uint8_t search[sizeof Data().dta];
        rt::memcpy(search, &Data().dta, sizeof search);
        RunLine(line);
        rt::memcpy(&Data().dta, search, sizeof search);
    } while (pattern && FindNext());
}

}  // namespace

const char* BatchParameter(const BatchFrame& frame, int index, char* buf, size_t size) {
    index += frame.shift;
    if (index == 0) return frame.typed;
    const char* rest = frame.args;
    buf[0] = 0;
    for (int i = 0; i < index; ++i) rest = Word(SkipBlanks(rest), buf, size);
    return buf;
}

void RunBatch(const char* path, const char* args, const char* typed, bool called) {
    ShellData& d = Data();
    if (!called && d.batchDepth > 0) CurrentFrame()->chained = 1;  // the caller ends after this one
    if (d.batchDepth >= kBatchDepth) {
        rt::puts("Batch files nested too deep\r\n");
        return;
    }
    rt::File* f = rt::fopen(path, "r");
    if (!f) {
        rt::puts("Batch file missing\r\n");
        return;
    }
    BatchFrame& frame = d.batch[d.batchDepth++];
    rt::memset(&frame, 0, sizeof frame);
    rt::strncpy(frame.path, path, sizeof frame.path - 1);
    rt::strncpy(frame.typed, typed, sizeof frame.typed - 1);
    rt::strncpy(frame.args, SkipBlanks(args), sizeof frame.args - 1);
    const uint8_t echoBefore = d.echoOn;
    char raw[kLineMax + 2], line[kLineMax + 2];
    while (!d.leave && !frame.chained) {
        if (d.gotoLabel[0]) {
            rt::fclose(f);
            f = rt::fopen(frame.path, "r");
            const bool found = f && SeekLabel(f, d.gotoLabel);
            d.gotoLabel[0] = 0;
            if (!found) {
                rt::puts("Label not found\r\n");
                break;
            }
        }
        if (!rt::fgets(raw, sizeof raw, f)) break;
        size_t n = rt::strlen(raw);
        while (n > 0 && (raw[n - 1] == '\n' || raw[n - 1] == '\r')) raw[--n] = 0;
        Expand(raw, line, sizeof line, &frame);
        const char* text = SkipBlanks(line);
        bool quiet = *text == '@';
        if (quiet) text = SkipBlanks(text + 1);
        if (!*text || *text == ':') continue;
        if (d.echoOn && !quiet) {
            char prompt[kPathMax];
            PromptText(prompt, sizeof prompt);
            rt::printf("%s%s\r\n", prompt, text);
        }
        RunLine(text);
    }
    if (f) rt::fclose(f);
    --d.batchDepth;
    d.gotoLabel[0] = 0;
    if (d.batchDepth == 0) d.echoOn = echoBefore ? 1 : 0;
}

void Call(const char* args) {
    char word[kPathMax];
    const char* rest = Word(args, word, sizeof word);
    if (*word) RunProgram(word, rest, true);
}

void Goto(const char* args) {
    if (!CurrentFrame()) return;
    const char* label = *args == ':' ? args + 1 : args;
    Word(label, Data().gotoLabel, sizeof Data().gotoLabel);
}

void Shift(const char*) {
    if (BatchFrame* f = CurrentFrame()) ++f->shift;
}

// FOR %v IN (set) DO command (%%v in a batch file, which its expansion
// has made %v already).
void For(const char* args) {
    const char* p = SkipBlanks(args);
    if (p[0] != '%' || !p[1] || !Blank(p[2])) {
        rt::puts("Syntax error\r\n");
        return;
    }
    const char variable = p[1];
    p = SkipBlanks(p + 2);
    const char* open = rt::strchr(p, '(');
    const char* close = open ? rt::strchr(open, ')') : nullptr;
    if (rt::strnicmp(p, "IN", 2) != 0 || !open || !close) {
        rt::puts("Syntax error\r\n");
        return;
    }
    const char* body = SkipBlanks(close + 1);
    if (rt::strnicmp(body, "DO", 2) != 0 || !Blank(body[2])) {
        rt::puts("Syntax error\r\n");
        return;
    }
    body = SkipBlanks(body + 2);
    char set[kLineMax + 2];
    size_t n = size_t(close - open - 1) < sizeof set - 1 ? size_t(close - open - 1) : sizeof set - 1;
    rt::memcpy(set, open + 1, n);
    set[n] = 0;
    for (char* q = set; *q; ++q)
        if (*q == ',' || *q == ';') *q = ' ';
    const char* rest = set;
    for (;;) {
        char item[kPathMax];
        rest = Word(SkipBlanks(rest), item, sizeof item);
        if (!*item) break;
        ForEach(item, variable, body);
    }
}

// IF [NOT] ERRORLEVEL n | EXIST name | a==b, then the command.
void If(const char* args) {
    const char* p = SkipBlanks(args);
    bool negate = false;
    char word[kPathMax];
    const char* rest = Word(p, word, sizeof word);
    if (rt::stricmp(word, "NOT") == 0) {
        negate = true;
        p = SkipBlanks(rest);
        rest = Word(p, word, sizeof word);
    }
    bool holds = false;
    if (rt::stricmp(word, "ERRORLEVEL") == 0) {
        rest = Word(SkipBlanks(rest), word, sizeof word);
        holds = Data().lastCode >= rt::atoi(word);
    } else if (rt::stricmp(word, "EXIST") == 0) {
        rest = Word(SkipBlanks(rest), word, sizeof word);
        holds = FindFirst(word, 0);
    } else {
        // a==b: the strings on both sides compared as they are.
        const char* eq = nullptr;
        for (const char* q = p; *q && !eq; ++q)
            if (q[0] == '=' && q[1] == '=') eq = q;
        if (!eq) {
            rt::puts("Syntax error\r\n");
            return;
        }
        const char* left = p;
        size_t leftLength = size_t(eq - p);
        while (leftLength > 0 && Blank(left[leftLength - 1])) --leftLength;
        char right[kPathMax];
        rest = Word(SkipBlanks(eq + 2), right, sizeof right);
        holds = leftLength == rt::strlen(right) && rt::memcmp(left, right, leftLength) == 0;
    }
    if (holds != negate) RunLine(SkipBlanks(rest));
}

}  // namespace shell
