// Standard input's terminal in raw mode for typing keys to the machine:
// bytes arrive one by one without echo or line editing, CR is not turned
// into LF and Ctrl-S/Ctrl-Q/Ctrl-Z/Ctrl-\ are ordinary bytes; output
// processing stays, so streamed lines still end as they should.  Ctrl-C
// stays a signal, counted here (see TakeInterrupts); a second one that is
// not taken in between, or that comes while a program has not yet
// answered a taken one (AwaitBreak), restores the terminal and ends the
// process with status 130.  The saved settings come back on Leave(), at
// exit, and on SIGTERM or SIGHUP before the signal's own action.
#pragma once

namespace host::terminal_mode {

// Idempotent; false when standard input is no terminal.
bool Enter();
// Back to the saved settings.  Input typed in raw mode and not read is
// dropped: it was meant for the program, not for the prompt.
void Leave();
bool Raw();
// Ctrl-C presses since the last call.
int TakeInterrupts();
// While on, a Ctrl-C ends the process: the running program has been sent
// STOP and DOS has not broken into it yet, so it may never answer one.
void AwaitBreak(bool on);

}  // namespace host::terminal_mode
