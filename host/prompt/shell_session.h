// The prompt of a person at the machine: the machine's own shell (COMMAND)
// reads and edits the lines on the machine's keyboard and text screen; the
// lines it finds beginning with '.' come back here and are carried out as
// the runner's directives, their output written to the machine's console.
// Scripts do not come this way: their command lines go through the runner.
#pragma once

#include <ostream>

#include "host/runner/runner.h"

namespace host {

// Runs the shell until it exits (EXIT) and returns pc98's exit status (1
// when a program was stopped by a fault of its code or the last command
// before EXIT failed, else 0).
// `startUp`: the shell runs AUTOEXEC.BAT first, as at power-on.  A
// directive that restarts the machine (.umb, .class) ends the shell; the
// machine restarts and so does the shell, with AUTOEXEC.BAT.
int RunShellPrompt(Runner& runner, bool startUp, std::ostream& err);

// Carries out one directive line that guest code handed over (the shell
// does with the lines typed at it); a file it names must be one on drive
// A: (see host/README.md).  The result for the
// shell (0 done, 1 refused or failed, 3 the shell must end so that the
// machine can restart).  *restart receives the directive that needs it.
uint16_t RunShellDirective(Runner& runner, const std::string& line, Directive* restart);

}  // namespace host
