// nzmmk --check: reads a cursor-set script as the compiler does and names,
// by line, what would not compile as the writer meant: lines it ignores
// (no such key, a key in lower case or with blanks, a frame number written
// with leading zeros or beyond N, a key given twice), values out of range
// (VER, N, a hot spot outside 0-15, a DELAY below 1, a NEXT that leaves the
// set, a number with text after it) and files that are not there (the
// pictures, by the name looked for and the folder, and the comment).
#pragma once

#include <string>
#include <vector>

namespace host {

struct ScriptProblem {
    int line;             // 0: not of one line (a missing key, a default picture)
    std::string message;  // UTF-8
};

// `script`: the script's bytes; `drive`: the folder that is drive A: and
// the current folder, where the names in the script are looked for.
std::vector<ScriptProblem> CheckScript(const std::string& script, const std::string& drive);

// Only the files the script names that are not there (what a failed
// compilation was missing).
std::vector<ScriptProblem> MissingFiles(const std::string& script, const std::string& drive);

}  // namespace host
