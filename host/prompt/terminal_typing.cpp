/*
 * Moves keys from the terminal to the machine's input queue. take() drains standard input, lets
 * the decoder turn the bytes into keys, adds a STOP for each interrupt and queues them together.
 * The decoder and lastByte_ keep their state between calls, since an escape sequence may arrive in
 * pieces.
 */
#include "host/prompt/terminal_typing.h"

#include <poll.h>
#include <unistd.h>

#include "host/text/keys.h"
#include "host/terminal/terminal_mode.h"

namespace host {

namespace {

// How long the rest of an escape sequence may take after its ESC.
constexpr auto kSequencePause = std::chrono::milliseconds(50);

}  // namespace

void QueueTerminalKeys(pc98::Machine& m, const std::vector<TerminalKey>& keys) {
    // Modifiers go down before the key and come up after it in reverse order: Ctrl, Shift, key,
    // Shift, Ctrl.
    for (const TerminalKey& k : keys) {
        if (k.ctrl) m.queueKey(kScanCtrl, true);
        if (k.shift) m.queueKey(kScanShift, true);
        if (k.grph) m.queueKey(kScanGrph, true);
        m.queueKey(k.scan, true);
        m.queueKey(k.scan, false);
        if (k.grph) m.queueKey(kScanGrph, false);
        if (k.shift) m.queueKey(kScanShift, false);
        if (k.ctrl) m.queueKey(kScanCtrl, false);
    }
}

TerminalTyping::TerminalTyping() : active_(isatty(STDIN_FILENO) && terminal_mode::Enter()) {}

TerminalTyping::~TerminalTyping() {
    if (active_) terminal_mode::Leave();
}

void TerminalTyping::take(pc98::Machine& machine) {
    if (!active_) return;
    std::vector<TerminalKey> keys;
    pollfd p{STDIN_FILENO, POLLIN, 0};
    // The zero timeout makes poll return at once, so a call with nothing typed does not wait in
    // read.
    while (::poll(&p, 1, 0) > 0 && (p.revents & POLLIN)) {
        char chunk[256];
        ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (n <= 0) {
            active_ = false;  // the terminal has gone; the window stays
            break;
        }
        decoder_.feed(std::string_view(chunk, size_t(n)), keys);
        lastByte_ = std::chrono::steady_clock::now();
    }
    if (decoder_.pending() && std::chrono::steady_clock::now() - lastByte_ >= kSequencePause)
        decoder_.timeOut(keys);
    // Interrupts arrive as a count, apart from the bytes, so their STOP strokes follow the other
    // keys of this call whatever the order of typing.
    for (int n = terminal_mode::TakeInterrupts(); n > 0; --n) keys.push_back(kStopKey);
    QueueTerminalKeys(machine, keys);
}

}  // namespace host
