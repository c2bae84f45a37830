// A whole script fed to a Runner, line by line; it stops at the first bad
// line.  A person at the machine meets its shell instead (host/prompt).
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

}  // namespace host
