#include "host/terminal/terminal.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include "host/clock/real_time.h"
#include "host/terminal/terminal_mode.h"

namespace host {
namespace {

// Output may come in many small writes; the mirror follows it at this pace
// and in full whenever the program waits for a key or ends.
constexpr pc98::Nanos kRenderInterval = 40'000'000;
// The machine's clock calls in this often to be paced against real time.
constexpr pc98::Nanos kTick = 20'000'000;
// A program that polls the mouse (INT 33h) this often a tick, without
// waiting for a key, for this many ticks, waits for the mouse.
constexpr uint64_t kPollsPerTick = 5;
constexpr int kPollingTicks = 50;
// A program that is still running this many ticks after it was sent STOP
// does not answer it: the user is told how to get out.
constexpr int kStopAnswerTicks = 25;

}  // namespace

bool TerminalFrontEnd::Available() { return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO); }

TerminalFrontEnd::TerminalFrontEnd(Runner& runner, std::ostream& out, std::ostream& err)
    : runner_(runner), out_(out), err_(err), stdout_(runner.options().raw),
      stderr_(runner.options().raw) {
    runner_.setBootListener([this](pc98::System& s) { attach(s); });
}

TerminalFrontEnd::~TerminalFrontEnd() {
    ticker_.stop();
    leaveScreen();  // the shell ended with its screen shown: the host's prompt goes below it
    terminal_mode::Leave();
    runner_.system().setExecListener(nullptr);
    runner_.setBootListener(nullptr);
    runner_.system().setKeyWaitHook(nullptr);
    runner_.system().setConsoleSink(nullptr);
}

void TerminalFrontEnd::attach(pc98::System& system) {
    system.setConsoleSink(
        [this](int handle, const char* bytes, size_t n) { console(handle, bytes, n); });
    system.setKeyWaitHook([this] { return keyWait(); });
    system.setExecListener([this](const std::string& name, bool starts) {
        if (starts) programStarts(name);
        else programEnds();
    });
    pacer_.start(system.machine().now(), RealNow());
    ticker_.start(system.machine(), kTick, [this] { tick(); });
}

// Paces the machine against real time, takes what was typed meanwhile and
// keeps the screen shown up to date.
void TerminalFrontEnd::tick() {
    noteMousePolling();
    noteUnansweredStop();
    if (reader_.closed() || !terminal_mode::Enter()) return;
    takeKeys();
    if (screen_ && dirty_ && RealNow() - lastRender_ >= kRenderInterval) render();
}

void TerminalFrontEnd::noteMousePolling() {
    uint64_t polls = runner_.machine().softInterruptCount(0x33);
    bool polling = !program_.empty() && !keyWaited_ && polls - mousePolls_ >= kPollsPerTick;
    mousePolls_ = polls;
    keyWaited_ = false;
    pollingTicks_ = polling ? pollingTicks_ + 1 : 0;
    if (pollingTicks_ < kPollingTicks || hinted_) return;
    hinted_ = true;
    out_ << stdout_.flush();
    err_ << "\r\npc98: " << program_
         << " waits for the mouse, which a terminal has not got: hold Shift+Alt and press the"
            " cursor keys to move the pointer (the driver's keyboard control; its buttons,"
            " Shift+GRPH with Z, X or C, do not come through a terminal, which sends Alt with a"
            " letter as Esc), Ctrl-C stops "
         << program_ << ", and pc98 --window gives the machine a mouse.\r\n";
    err_.flush();
    if (screen_) mirror_.invalidate();
}

void TerminalFrontEnd::noteUnansweredStop() {
    if (stopTicks_ < 0) return;
    if (breakDelivered()) {
        stopAnswered();
        return;
    }
    if (++stopTicks_ != kStopAnswerTicks) return;
    out_ << stdout_.flush();
    err_ << "\r\npc98: " << program_
         << " goes on after STOP (it calls neither DOS nor the BIOS); Ctrl-C again ends pc98.\r\n";
    err_.flush();
    if (screen_) mirror_.invalidate();
}

// STOP went to the running program; until it ends or DOS breaks into it
// (INT 23h, whose handler may let it go on, as a shell at its prompt does),
// a Ctrl-C ends pc98.
void TerminalFrontEnd::stopSent() {
    if (program_.empty() || stopTicks_ >= 0) return;
    stopTicks_ = 0;
    breaksAtStop_ = runner_.machine().softInterruptCount(0x23);
    terminal_mode::AwaitBreak(true);
}

bool TerminalFrontEnd::breakDelivered() const {
    return runner_.machine().softInterruptCount(0x23) != breaksAtStop_;
}

void TerminalFrontEnd::stopAnswered() {
    stopTicks_ = -1;
    terminal_mode::AwaitBreak(false);
}

void TerminalFrontEnd::programStarts(const std::string& name) {
    stopAnswered();
    leaveScreen();
    out_ << stdout_.flush();
    out_.flush();
    detector_.reset();
    screen_ = dirty_ = false;
    program_ = name;
    hinted_ = false;
    pollingTicks_ = 0;
}

// The last screen stays shown; the prompt goes on below it.
void TerminalFrontEnd::programEnds() {
    stopAnswered();
    leaveScreen();
    out_ << stdout_.flush();
    err_ << stderr_.flush();
    out_.flush();
    err_.flush();
    detector_.reset();
    program_.clear();
}

void TerminalFrontEnd::console(int handle, const char* bytes, size_t n) {
    std::string_view text(bytes, n);
    if (!screen_ && !runner_.options().raw && detector_.feed(text)) {
        out_ << stdout_.flush();
        err_ << stderr_.flush();
        err_.flush();
        screen_ = true;
    }
    if (screen_) {
        // The screen takes these bytes only after this call: show it as the
        // writes before left it.
        if (dirty_ && RealNow() - lastRender_ >= kRenderInterval) render();
        dirty_ = true;
        return;
    }
    std::ostream& o = handle == 2 ? err_ : out_;
    o << (handle == 2 ? stderr_ : stdout_).feed(text);
    o.flush();
}

void TerminalFrontEnd::render() {
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0) {
        int now = size.ws_row * 1000 + size.ws_col;
        if (terminalSize_ != 0 && now != terminalSize_) mirror_.invalidate();
        terminalSize_ = now;
    }
    pc98::System& s = runner_.system();
    pc98::System::TextCursor at = s.textScreenCursor();
    write(mirror_.update(s.textScreenRows(), at.row, at.column));
    dirty_ = false;
    lastRender_ = RealNow();
}

// The screen shown stays as it is last drawn; what follows goes below it.
void TerminalFrontEnd::leaveScreen() {
    if (!screen_) return;
    render();
    write(mirror_.leave());
    screen_ = false;
}

void TerminalFrontEnd::write(const std::string& bytes) {
    if (bytes.empty()) return;
    out_ << bytes;
    out_.flush();
}

// Waits for what is typed until the pacer's time is up (not at all while a
// Ctrl-C is waiting) and hands it to the machine.
std::vector<TerminalKey> TerminalFrontEnd::takeKeys() {
    std::vector<TerminalKey> keys;
    int stops = terminal_mode::TakeInterrupts();
    if (stops == 0) reader_.wait(pacer_.wait(runner_.machine().now(), RealNow()), keys);
    stops += terminal_mode::TakeInterrupts();
    if (stops > 0) stopSent();
    for (; stops > 0; --stops) keys.push_back(kStopKey);
    QueueTerminalKeys(runner_.machine(), keys);
    return keys;
}

bool TerminalFrontEnd::keyWait() {
    keyWaited_ = true;
    if (stopTicks_ >= 0 && breakDelivered()) stopAnswered();
    if (reader_.closed() || !terminal_mode::Enter()) return false;
    if (screen_ && (dirty_ || !mirror_.drawn())) render();
    return !takeKeys().empty() || !reader_.closed();
}

}  // namespace host
