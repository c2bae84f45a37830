// COMMAND, the machine's command interpreter: the prompt with line editing
// and history, built-in commands, programs started through DOS (function
// 4Bh), batch files, redirection and pipes.  Started with /P it is the
// machine's own shell: it runs AUTOEXEC.BAT first, and EXIT switches the
// machine off.  With /C it carries out the rest of its command line and ends.
#pragma once

#include <cstdint>

#include "platform/api.h"
#include "platform/dos_abi/dta.h"
#include "platform/dos_abi/exec_block.h"

namespace shell {

constexpr int kLineMax = 126;       // the most a command tail can carry
constexpr int kHistory = 16;        // lines kept for the up and down keys
constexpr int kBatchDepth = 8;      // batch files calling batch files
constexpr int kPathMax = 80;

// A batch file being run: its name, its arguments and how far SHIFT moved them.
struct BatchFrame {
    char path[kPathMax];
    char typed[kPathMax];        // %0, the name as the command gave it
    char args[kLineMax + 2];
    uint8_t shift;
    uint8_t chained;             // another batch file took over (no CALL): this one ends
};

// The shell's own near data: everything DOS calls point into.
struct ShellData {
    char line[kLineMax + 2];
    char history[kHistory][kLineMax + 2];
    uint8_t historyCount;
    uint8_t historyNext;
    char path[kPathMax];         // the program to start
    uint8_t tail[kLineMax + 2];  // its command tail: length, bytes, 0Dh
    dos::ExecBlock block;        // the parameter block of function 4Bh
    dos::Dta dta;                // directory searches
    char spec[kPathMax];
    char name[kPathMax];         // a second name handed to DOS (rename, folders)
    uint8_t echoOn;              // batch lines are shown before they run
    uint8_t running;             // a program started from here runs now
    uint8_t root;                // the machine's own shell
    uint8_t leave;               // EXIT was given
    uint8_t batchDepth;
    uint8_t lastCode;            // the last program's exit code (ERRORLEVEL)
    uint8_t lastFailed;          // the last command failed: what EXIT answers
    char gotoLabel[16];          // GOTO: the label the batch file goes on from
    BatchFrame batch[kBatchDepth];
};

ShellData& Data();

bool Blank(char c);
const char* SkipBlanks(const char* s);

// Reads one line at the prompt into Data().line; false when the line was
// cancelled (STOP, Ctrl-C).
bool ReadLine(int promptLength);
void RememberLine(const char* line);

// Carries out one command line whose parameters and variables are already
// replaced: pipes, redirection, then the command.
void RunLine(const char* line);
// %NAME% from the environment and, in a batch file (`frame` not null),
// %0-%9 and %% as well.
void Expand(const char* in, char* out, size_t size, const BatchFrame* frame);

// The prompt as PROMPT (or the default) makes it, into out.
void PromptText(char* out, size_t size);

// Batch files (batch.cpp).  `called`: by CALL, so the caller goes on after it.
// Parameter %index of a batch file, after SHIFT (into buf when an argument).
const char* BatchParameter(const BatchFrame& frame, int index, char* buf, size_t size);
void RunBatch(const char* path, const char* args, const char* typed, bool called);
void Call(const char* args);
void Goto(const char* args);
void Shift(const char* args);
void For(const char* args);
void If(const char* args);

// Programs and batch files by name (command.cpp), through PATH; a batch
// file `called` comes back to the one that named it.
void RunProgram(const char* word, const char* tail, bool called = false);

// Built-in commands: true when `word` is one (and it has been carried out
// with `args`, the rest of the line after the blanks).
bool RunBuiltin(const char* word, const char* args);
void Help();
void ListMemory();

// File and folder commands (files.cpp).
void Directory(const char* args);
void Copy(const char* args);
void Delete(const char* args);
void Rename(const char* args);
void MakeFolder(const char* args);
void ChangeFolder(const char* args);
void RemoveFolder(const char* args);

// The first argument of `args` (up to a blank, at most size - 1 bytes) into
// out; returns what follows it.
const char* Word(const char* args, char* out, size_t size);
// "A:\SUB" for the current folder.
void CurrentFolder(char* out, size_t size);
bool HasWildcards(const char* s);
// Directory searches into Data().dta: find first (the pattern in
// Data().spec, `attributes` beside plain files), then find next.
bool FindFirst(const char* pattern, uint8_t attributes);
bool FindNext();
const char* FoundName();          // of the last search
uint8_t FoundAttributes();
uint32_t FoundSize();
// Where the name in a path begins (after its last '\', '/' or ':').
size_t NameStart(const char* path);
// `name` in the folder `path` names (its part before NameStart), into out;
// false when it does not fit.
bool InFolderOf(const char* path, const char* name, char* out, size_t size);
void SetVariable(const char* assignment);

// Writes `n` right-aligned in `width` with thousands separated by commas.
void PrintGrouped(uint32_t n, int width);

}  // namespace shell
