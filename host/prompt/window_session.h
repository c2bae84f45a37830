// pc98 --window: the script (if any) and then the machine's shell, with the
// live window following the machine in real time and keys typed at the
// terminal reaching it as well.
#pragma once

#include <istream>

#include "host/runner/runner.h"

namespace host {

// Returns pc98's exit status.  `script` may be null (prompt only).
// `positionalKeys`: the window's keys at their JIS places, not the
// characters the host's layout makes.
int RunWindowSession(Runner& runner, std::istream* script, int scale, bool positionalKeys);

}  // namespace host
