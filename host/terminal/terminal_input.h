// Keys typed at standard input's terminal (in raw mode, terminal_mode.h):
// the bytes read, decoded (terminal_keys.h) and pressed on the machine.
// An Esc alone is told from the start of a key's sequence by a pause of
// kSequencePause after it.
#pragma once

#include <vector>

#include "host/terminal/terminal_keys.h"
#include "platform/machine/machine.h"

namespace host {

class TerminalKeyReader {
public:
    static constexpr pc98::Nanos kSequencePause = 50'000'000;

    // Waits up to `timeout` for typing, then as long as the pause allows
    // for the rest of a sequence begun, and appends the keys it made.
    void wait(pc98::Nanos timeout, std::vector<TerminalKey>& keys);
    // Appends the keys typed so far without waiting; a sequence begun is
    // finished by a later call, or taken as typed once the pause is over.
    void poll(std::vector<TerminalKey>& keys);
    // The terminal has hung up: nothing more comes.
    bool closed() const { return closed_; }

private:
    bool readChunk(std::vector<TerminalKey>& keys);

    TerminalKeyDecoder decoder_;
    pc98::Nanos lastByte_ = 0;
    bool closed_ = false;
};

// Presses `keys` on `machine` (modifiers around each).
void QueueTerminalKeys(pc98::Machine& machine, const std::vector<TerminalKey>& keys);

}  // namespace host
