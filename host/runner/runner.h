// Carries out script lines on a booted machine: DOS command lines through
// the System, directives on the machine, results printed as the runner's
// fixed output forms.
#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "host/text/console.h"
#include "host/runner/script.h"
#include "platform/dos/system.h"

namespace host {

struct RunnerOptions {
    pc98::SystemSettings settings;
    bool raw = false;  // console bytes as written instead of UTF-8
    // Virtual seconds a program may run before it is stopped and the script
    // fails (a program waiting for input that never comes), and the longest
    // a wait may last; 0 = no limit.
    unsigned runLimitSeconds = 0;
    // Puts the programs on drive A: of every machine booted.
    std::function<void(pc98::System&)> registerPrograms;
};

enum class Outcome { Continue, Quit, Failed };

class Runner {
public:
    Runner(RunnerOptions options, std::ostream& out, std::ostream& err);
    ~Runner();

    // Runs one parsed line.  Failed: *error says why (a screenshot that
    // cannot be written, for example).
    Outcome execute(const Directive& d, std::string* error);

    pc98::System& system() { return *system_; }
    pc98::Machine& machine() { return system_->machine(); }
    const RunnerOptions& options() const { return options_; }

    // Told of every machine booted (the first one and each reboot).
    void setBootListener(std::function<void(pc98::System&)> listener);
    // Told of each command line as it starts, and of "" when it has ended.
    void setCommandListener(std::function<void(const std::string&)> listener) {
        commandListener_ = std::move(listener);
    }
    // Writes out console bytes still held back by the converters.
    void flushConsole();
    // Where the runner's own output (directive results, program output)
    // goes from now on; null: back to the stream it was made with.
    void redirectOutput(std::ostream* to) { out_.rdbuf(to ? to->rdbuf() : home_); }
    // True once a program has been stopped by a fault of its code (the
    // script goes on; its exit status tells).
    bool faulted() const { return faulted_; }

private:
    friend struct DirectiveRows;  // the table of directives names the actions below

    void boot();
    Outcome carryOut(const Directive& d, std::string* error);
    Outcome runCommand(const Directive& d, std::string* error);
    bool queueText(const std::string& text);  // false: some of it did not fit the queue
    void wait(pc98::Nanos span);
    void reportFault(const std::string& report);

    // The directives' actions (host/runner/directive_actions.cpp).
    Outcome queueInput(const Directive& d, std::string* error);
    Outcome carryPacing(const Directive& d, std::string* error);
    Outcome carryWait(const Directive& d, std::string* error);
    Outcome carryPoke(const Directive& d, std::string* error);
    Outcome carryFill(const Directive& d, std::string* error);
    Outcome carryPortWrites(const Directive& d, std::string* error);
    Outcome carryEnv(const Directive& d, std::string* error);
    Outcome carryClock(const Directive& d, std::string* error);
    Outcome carryScreenshot(const Directive& d, std::string* error);
    Outcome carryTrace(const Directive& d, std::string* error);
    Outcome carryReboot(const Directive& d, std::string* error);
    Outcome printInt(const Directive& d, std::string* error);
    Outcome printPeek(const Directive& d, std::string* error);
    Outcome printIn(const Directive& d, std::string* error);
    Outcome printVector(const Directive& d, std::string* error);
    Outcome printExit(const Directive& d, std::string* error);
    Outcome printMcb(const Directive& d, std::string* error);
    Outcome printGdc(const Directive& d, std::string* error);
    Outcome printText(const Directive& d, std::string* error);
    Outcome printEcho(const Directive& d, std::string* error);
    Outcome printCpu(const Directive& d, std::string* error);

    RunnerOptions options_;
    std::streambuf* home_;
    std::ostream out_;  // over home_'s buffer unless redirected
    std::ostream& err_;
    ConsoleConverter stdout_, stderr_;
    std::unique_ptr<pc98::System> system_;
    std::vector<std::pair<std::string, std::string>> env_;
    pc98::Nanos inputSpacing_ = pc98::Machine::kEventSpacing;  // .pace, kept over reboots
    bool inputWhenAsked_ = false;                               // .when
    std::function<void(pc98::System&)> bootListener_;
    std::function<void(const std::string&)> commandListener_;
    bool faulted_ = false;
};

}  // namespace host
