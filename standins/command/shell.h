// COMMAND, the machine's command interpreter: the A> prompt with line
// editing and history, built-in commands, programs started through DOS
// (function 4Bh) and batch files.  Started with /P it is the machine's own
// shell: it runs AUTOEXEC.BAT first, and EXIT switches the machine off.
// With /C it carries out the rest of its command line and ends.
#pragma once

#include <cstdint>

#include "common/exec_block.h"
#include "platform/api.h"

namespace shell {

constexpr int kLineMax = 126;       // the most a command tail can carry
constexpr int kHistory = 16;        // lines kept for the up and down keys
constexpr int kBatchDepth = 4;      // batch files calling batch files
constexpr uint8_t kDirectiveVector = 0xFE;  // the host runner's directives, when it offers them

// The shell's own near data: everything DOS calls point into.
struct ShellData {
    char line[kLineMax + 2];
    char history[kHistory][kLineMax + 2];
    uint8_t historyCount;
    uint8_t historyNext;
    char path[80];               // the program to start
    uint8_t tail[kLineMax + 2];  // its command tail: length, bytes, 0Dh
    ExecBlock block;             // the parameter block of function 4Bh
    uint8_t dta[43];             // directory searches
    char spec[80];
    uint8_t echoOn;              // batch lines are shown before they run
    uint8_t running;             // a program started from here runs now
    uint8_t root;                // the machine's own shell
    uint8_t leave;               // EXIT was given
    uint8_t batchDepth;
    uint8_t lastCode;            // the last program's exit code
};

ShellData& Data();

// Reads one line at the prompt into Data().line; false when the line was
// cancelled (STOP, Ctrl-C).
bool ReadLine(int promptLength);
void RememberLine(const char* line);

// Carries out one command line (with batch parameters already replaced).
void RunLine(const char* line);

// Built-in commands: true when `word` is one (and it has been carried out
// with `args`, the rest of the line after the blanks).
bool RunBuiltin(const char* word, const char* args);
void ListMemory();

// Writes `n` right-aligned in `width` with thousands separated by commas.
void PrintGrouped(uint32_t n, int width);

}  // namespace shell
