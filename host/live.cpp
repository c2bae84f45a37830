#include "host/live.h"

#include <poll.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>

#include "host/session.h"
#include "host/window.h"

namespace host {
namespace {

constexpr pc98::Nanos kStep = 16'666'667;

// Lines typed on the terminal, read without blocking the window.
class TerminalLines {
public:
    bool open() const { return open_; }
    // Next complete line, if one has been typed.
    bool next(std::string& line) {
        if (open_) readAvailable();
        size_t nl = buffer_.find('\n');
        if (nl == std::string::npos) {
            if (open_ || buffer_.empty()) return false;
            line.swap(buffer_);  // the last line, without its end
            buffer_.clear();
            return true;
        }
        line = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 1);
        return true;
    }

private:
    void readAvailable() {
        pollfd p{STDIN_FILENO, POLLIN, 0};
        while (::poll(&p, 1, 0) > 0 && (p.revents & (POLLIN | POLLHUP))) {
            char chunk[4096];
            ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
            if (n <= 0) {
                open_ = false;
                return;
            }
            buffer_.append(chunk, size_t(n));
        }
    }
    std::string buffer_;
    bool open_ = true;
};

}  // namespace

int RunLive(Runner& runner, std::istream* script, int scale) {
    LiveWindow window;
    std::string why;
    if (!window.open(scale, &why)) {
        std::cerr << "pc98: " << why << '\n';
        return 1;
    }
    // Closing the window switches the machine off, wherever it is.
    window.setCloseHandler([&runner] {
        runner.flushConsole();
        std::exit(0);
    });
    runner.setBootListener([&window](pc98::System& s) { window.attach(s); });
    runner.setCommandListener([&window](const std::string& c) { window.setActivity(c); });

    if (script) {
        bool quit = false;
        int status = RunScript(runner, *script, std::cerr, &quit);
        if (status != 0 || quit) return status;
    }

    TerminalLines terminal;
    std::cout << "A>" << std::flush;
    while (!window.closeRequested()) {
        runner.runFor(kStep);  // the window's frames pace this to real time
        std::string line;
        while (terminal.next(line)) {
            if (!RunPromptLine(runner, line, std::cerr)) return 0;
            if (terminal.open()) std::cout << "A>" << std::flush;
        }
    }
    return 0;
}

}  // namespace host
