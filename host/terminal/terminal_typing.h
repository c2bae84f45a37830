// Keys typed at the terminal for a machine that shows itself elsewhere (the
// window): standard input in raw mode, read without blocking whenever the
// caller asks and queued as key strokes; Ctrl-C presses STOP.
#pragma once

#include "host/terminal/terminal_input.h"

namespace host {

class TerminalTyping {
public:
    // Nothing happens unless standard input is a terminal.
    TerminalTyping();
    ~TerminalTyping();
    TerminalTyping(const TerminalTyping&) = delete;
    TerminalTyping& operator=(const TerminalTyping&) = delete;

    // Queues on `machine` what has been typed since the last call.
    void take(pc98::Machine& machine);

private:
    bool active_ = false;
    TerminalKeyReader reader_;
};

}  // namespace host
