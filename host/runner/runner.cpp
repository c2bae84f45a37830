/*
 * Keeps one booted machine and carries out parsed directives on it. execute() wraps carryOut(),
 * which sends a command line to runCommand() and a directive to the action in its table row, and
 * turns exceptions from guest code into outcomes. Guest console bytes pass through a converter per
 * handle, so reports call flushConsole() first to keep their place after the program's output.
 * Settings that must survive a reboot live in the Runner, and boot() applies them to the new
 * System.
 */
#include "host/runner/runner.h"

#include "host/runner/directives.h"

namespace host {

// The initialisers rely on the order of the members: home_ is set before out_ is built over it,
// and raw is read from options_, since the parameter has been moved from by then.
Runner::Runner(RunnerOptions options, std::ostream& out, std::ostream& err)
    : options_(std::move(options)), home_(out.rdbuf()), out_(home_), err_(err), stdout_(options_.raw),
      stderr_(options_.raw) {
    boot();
}

Runner::~Runner() = default;

// The constructor has already booted a machine by now, so the listener is told of that one at
// once; boot() tells it of later ones.
void Runner::setBootListener(std::function<void(pc98::System&)> listener) {
    bootListener_ = std::move(listener);
    if (bootListener_) bootListener_(*system_);
}

void Runner::boot() {
    // Destroys the old System before the new one is built; assignment alone would have both alive
    // for a moment.
    system_.reset();
    system_ = std::make_unique<pc98::System>(options_.settings);
    if (options_.registerPrograms) options_.registerPrograms(*system_);
    system_->setConsoleSink([this](int handle, const char* bytes, size_t n) {
        std::ostream& o = handle == 2 ? err_ : out_;
        o << (handle == 2 ? stderr_ : stdout_).feed(std::string_view(bytes, n));
        o.flush();
    });
    system_->setFaultListener([this](const std::string& report) { reportFault(report); });
    for (const auto& [name, value] : env_) system_->setEnv(name, value);
    system_->machine().setInputPacing(inputSpacing_, inputWhenAsked_);
    system_->setRunLimit(pc98::Nanos(options_.runLimitSeconds) * 1'000'000'000);
    // Comes last, so the listener sees a machine with its programs, environment, pacing and run
    // limit in place.
    if (bootListener_) bootListener_(*system_);
}

void Runner::flushConsole() {
    out_ << stdout_.flush();
    err_ << stderr_.flush();
    out_.flush();
    err_.flush();
}

void Runner::reportFault(const std::string& report) {
    flushConsole();
    err_ << "pc98: " << report << '\n';
    err_.flush();
    faulted_ = true;
}

Outcome Runner::execute(const Directive& d, std::string* error) {
    try {
        return carryOut(d, error);
    } catch (const pc98::DispatchOverflow& o) {
        // Between programs (a resident handler calling itself during a wait):
        // the interrupt is abandoned and the machine goes on.
        flushConsole();
        *error = o.describe() + "; the interrupt was abandoned";
        return Outcome::Failed;
    } catch (const pc98::GuestFault& f) {
        // Guest code outside any program run (a resident handler during a
        // wait, say): reported, and the machine goes on.
        reportFault(system_->describeFault(f));
        // The throw has already ended the scope opened in carryOut(), so the machine needs a new
        // one here.
        pc98::MachineScope scope(machine());
        machine().setInterruptFlagDeferred(true);
        return Outcome::Continue;
    }
}

Outcome Runner::carryOut(const Directive& d, std::string* error) {
    pc98::MachineScope scope(machine());
    Outcome o = Outcome::Continue;
    // `exit` has no table row and is answered here. An empty line has none either: FormOf() gives
    // null and the outcome stays Continue.
    if (d.op == Op::Quit) return Outcome::Quit;
    if (d.op == Op::Command) o = runCommand(d, error);
    else if (const DirectiveForm* form = FormOf(d.op)) o = (this->*form->carry)(d, error);
    out_.flush();
    return o;
}

Outcome Runner::runCommand(const Directive& d, std::string* error) {
    if (commandListener_) commandListener_(d.text);
    // A fault is reported and falls through to Continue, so the script goes on; only a stopped
    // program fails the line. Other codes are not looked at. Both ways out send the listener its
    // closing "".
    if (int code = system_->run(d.text); code == pc98::System::kRunFaulted) {
        reportFault(system_->lastFault());
    } else if (code == pc98::System::kRunStopped) {
        flushConsole();
        if (commandListener_) commandListener_("");
        *error = system_->stopReason();
        if (error->empty())
            *error = "program still running after " + std::to_string(options_.runLimitSeconds) +
                     " s of virtual time; stopped (see --limit)";
        return Outcome::Failed;
    }
    flushConsole();
    if (commandListener_) commandListener_("");
    return Outcome::Continue;
}

// A wait never runs longer than a program may: with the driver resident a
// long wait costs host time for every mouse interrupt in it.
void Runner::wait(pc98::Nanos span) {
    // The cast comes before the multiplication so that it is done in Nanos: 5 s is 5,000,000,000
    // ns, more than 32 bits hold.
    const pc98::Nanos limit = pc98::Nanos(options_.runLimitSeconds) * 1'000'000'000;
    if (limit != 0 && span > limit) {
        flushConsole();
        err_ << "pc98: a wait of " << span / 1'000'000 << " ms cut to the limit of " << options_.runLimitSeconds
             << " s (see --limit)\n";
        err_.flush();
        span = limit;
    }
    machine().runFor(span);
}

}  // namespace host
