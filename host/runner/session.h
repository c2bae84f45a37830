// Feeding lines to a Runner: a whole script (stops at the first bad line) or
// the interactive prompt (reports a bad line and goes on).
#pragma once

#include <istream>
#include <ostream>

#include "host/runner/runner.h"

namespace host {

// Exit status of pc98 for the script: 0 when every line ran, 2 for a
// malformed line or unknown directive, 1 when a line could not be carried
// out.  Messages go to `err` as "pc98: line N: ...".
// *quit (if given) tells whether the script ended with `exit`; *finished
// (if given) whether it ran to its end or `exit`, which a program stopped
// by a fault does not prevent (its status is 1 all the same).
int RunScript(Runner& runner, std::istream& in, std::ostream& err, bool* quit = nullptr,
              bool* finished = nullptr);

// Prompts with "A>" on `out` and runs each line read until EOF or `exit`;
// returns 1 when a program was stopped by a fault of its code, else 0.
int RunPrompt(Runner& runner, std::istream& in, std::ostream& out, std::ostream& err);

// Runs one line typed at a prompt; false when it asks to leave.
bool RunPromptLine(Runner& runner, const std::string& line, std::ostream& err);

}  // namespace host
