#include "host/terminal/terminal_input.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "host/clock/real_time.h"
#include "host/text/keys.h"

namespace host {
namespace {

// Waits up to `timeout` for standard input; true when there is something
// to read (or it has hung up), false on time-out or a signal.
bool WaitForInput(pc98::Nanos timeout) {
    pollfd p{STDIN_FILENO, POLLIN, 0};
    timespec ts{time_t(timeout / 1'000'000'000), long(timeout % 1'000'000'000)};
    return ::ppoll(&p, 1, &ts, nullptr) > 0;
}

}  // namespace

void TerminalKeyReader::wait(pc98::Nanos timeout, std::vector<TerminalKey>& keys) {
    while (!closed_) {
        bool inSequence = decoder_.pending();
        if (!WaitForInput(inSequence ? kSequencePause : timeout)) {
            if (inSequence) decoder_.timeOut(keys);
            return;
        }
        if (!readChunk(keys) || !decoder_.pending()) return;
    }
}

void TerminalKeyReader::poll(std::vector<TerminalKey>& keys) {
    while (!closed_ && WaitForInput(0) && readChunk(keys)) {}
    if (decoder_.pending() && RealNow() - lastByte_ >= kSequencePause) decoder_.timeOut(keys);
}

// One read of what is there; false when nothing came (a signal) or the
// terminal has hung up.
bool TerminalKeyReader::readChunk(std::vector<TerminalKey>& keys) {
    char chunk[256];
    ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return false;
    if (n <= 0) {
        closed_ = true;
        decoder_.timeOut(keys);
        return false;
    }
    decoder_.feed(std::string_view(chunk, size_t(n)), keys);
    lastByte_ = RealNow();
    return true;
}

void QueueTerminalKeys(pc98::Machine& m, const std::vector<TerminalKey>& keys) {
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

}  // namespace host
