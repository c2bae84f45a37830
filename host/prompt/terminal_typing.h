// Keys typed at the terminal for a machine that shows itself elsewhere (the
// window): standard input in raw mode, read without blocking whenever the
// caller asks, decoded as at the terminal prompt (terminal_keys.h) and
// queued as key strokes; Ctrl-C presses STOP.
#pragma once

#include <chrono>
#include <vector>

#include "host/terminal/terminal_keys.h"
#include "platform/machine/machine.h"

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
    TerminalKeyDecoder decoder_;
    std::chrono::steady_clock::time_point lastByte_;
};

// Presses `keys` on `machine` (modifiers around each).
void QueueTerminalKeys(pc98::Machine& machine, const std::vector<TerminalKey>& keys);

}  // namespace host
