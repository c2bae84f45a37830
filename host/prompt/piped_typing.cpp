/*
 * Text lines become key strokes on demand: the machine's key-wait hook calls keyWait(), which
 * reads one line and queues its keys. The boot listener sets that hook again on each system
 * booted. Runner and streams are held by reference and must outlive this object.
 */
#include "host/prompt/piped_typing.h"

#include <string>
#include <vector>

#include "host/terminal/terminal_input.h"
#include "host/text/keys.h"

namespace host {

PipedTyping::PipedTyping(Runner& runner, std::istream& in, std::ostream& err)
    : runner_(runner), in_(in), err_(err) {
    runner_.setBootListener([this](pc98::System& s) { attach(s); });
}

PipedTyping::~PipedTyping() {
    // Both callbacks capture this object, so they are removed before it goes.
    runner_.setBootListener(nullptr);
    runner_.system().setKeyWaitHook(nullptr);
}

void PipedTyping::attach(pc98::System& system) {
    system.machine().setInputPacing(pc98::Machine::kEventSpacing, true);
    system.setKeyWaitHook([this] { return keyWait(); });
}

bool PipedTyping::keyWait() {
    // With EXIT typed, false tells the system that no more keys come from here.
    if (ended_) return false;
    std::string line;
    if (!std::getline(in_, line)) {
        ended_ = true;
        type("EXIT");
        return true;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    type(line);
    return true;
}

void PipedTyping::type(const std::string& line) {
    std::vector<TerminalKey> keys;
    for (char c : line) {
        KeyStroke k{};
        if (!AsciiKey(c, k)) {
            if (!noted_) err_ << "pc98: no key types the character '" << c << "': left out of the line\n";
            noted_ = true;
            continue;
        }
        keys.push_back({k.scan, k.shift, false});
    }
    keys.push_back({kScanReturn, false, false});
    QueueTerminalKeys(runner_.machine(), keys);
}

}  // namespace host
