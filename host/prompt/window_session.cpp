#include "host/prompt/window_session.h"

#include <cstdlib>
#include <iostream>
#include <memory>

#include "host/clock/machine_ticker.h"
#include "host/prompt/shell_session.h"
#include "host/runner/script_run.h"
#include "host/terminal/terminal_typing.h"
#include "host/window/window.h"

namespace host {
namespace {

// How often keys typed at the terminal are taken, in virtual time.
constexpr pc98::Nanos kTypingPoll = 16'666'667;

}  // namespace

int RunWindowSession(Runner& runner, std::istream* script, int scale, bool positionalKeys) {
    LiveWindow window;
    window.setPositionalKeys(positionalKeys);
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
    // Keys typed at the terminal reach the machine as well (not when the
    // script itself comes from standard input).
    std::unique_ptr<TerminalTyping> typing;
    if (script != &std::cin) typing = std::make_unique<TerminalTyping>();
    MachineTicker typingTicks;
    runner.setBootListener([&](pc98::System& s) {
        window.attach(s);
        s.setExecListener([&window](const std::string& name, bool starts) {
            window.setActivity(starts ? name : "");
        });
        if (typing)
            typingTicks.start(s.machine(), kTypingPoll, [&typing, &s] { typing->take(s.machine()); });
    });
    runner.setCommandListener([&window](const std::string& c) { window.setActivity(c); });

    if (script) {
        // A script stopped by a bad line ends pc98; one that ran through
        // (a program's fault on the way included) leaves the machine at
        // the prompt.
        bool quit = false, finished = false;
        int status = RunScript(runner, *script, std::cerr, &quit, &finished);
        if (quit || !finished) return status;
    }
    // The script was the start-up; without one the machine starts as at power-on.
    int status = RunShellPrompt(runner, script == nullptr, std::cerr);
    typingTicks.stop();
    runner.setBootListener(nullptr);
    return status;
}

}  // namespace host
