#include "host/terminal/terminal_typing.h"

#include <unistd.h>

#include "host/terminal/terminal_mode.h"

namespace host {

TerminalTyping::TerminalTyping() : active_(isatty(STDIN_FILENO) && terminal_mode::Enter()) {}

TerminalTyping::~TerminalTyping() {
    if (active_) terminal_mode::Leave();
}

// A terminal that has hung up types nothing more; the window stays.
void TerminalTyping::take(pc98::Machine& machine) {
    if (!active_) return;
    std::vector<TerminalKey> keys;
    reader_.poll(keys);
    for (int n = terminal_mode::TakeInterrupts(); n > 0; --n) keys.push_back(kStopKey);
    QueueTerminalKeys(machine, keys);
}

}  // namespace host
