/*
 * Puts standard input's terminal into a byte-by-byte mode and back, and counts Ctrl-C presses
 * meanwhile. Enter saves the settings and the old signal actions, and Leave puts both back. gRaw
 * says whether there is anything to restore, so Leave, the exit hook and the signal handlers can
 * each run without undoing the work twice.
 */
#include "host/terminal/terminal_mode.h"

#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

namespace host::terminal_mode {
namespace {

// Signal handlers reach these, so they are plain process-wide state.
volatile sig_atomic_t gRaw = 0;
volatile sig_atomic_t gInterrupts = 0;
volatile sig_atomic_t gAwaitingBreak = 0;
termios gSaved;
struct sigaction gOldInterrupt, gOldTerminate, gOldHangUp;

// Unlike Leave, this neither discards typed input nor touches the signal actions, as it runs when
// the process is ending.
void Restore() {
    if (!gRaw) return;
    gRaw = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &gSaved);
}

void OnInterrupt(int) {
    if (gInterrupts > 0 || gAwaitingBreak) {
        Restore();
        const char end[] = "\r\n";
        ssize_t ignored = write(STDOUT_FILENO, end, sizeof end - 1);
        (void)ignored;
        // _exit runs no exit hooks, so the terminal is restored by hand above.
        _exit(130);
    }
    gInterrupts = gInterrupts + 1;
}

void OnFatal(int sig) {
    Restore();
    // The signal is blocked while its handler runs, so the raised one takes its default action
    // once this returns.
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

void Install(int sig, void (*handler)(int), struct sigaction* old) {
    struct sigaction a = {};
    a.sa_handler = handler;
    sigemptyset(&a.sa_mask);
    // Writes and reads go on after the signal (an output stream that saw
    // EINTR would stay failed); waits on the terminal (ppoll) end at once
    // all the same, as those are never restarted.
    a.sa_flags = SA_RESTART;
    sigaction(sig, &a, old);
}

}  // namespace

bool Enter() {
    if (gRaw) return true;
    if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &gSaved) != 0) return false;
    // The static initializer runs once, so repeated Enter calls register one exit hook.
    static const bool atExit = (std::atexit(Restore), true);
    (void)atExit;
    termios t = gSaved;
    // ISIG stays on so that Ctrl-C still raises SIGINT; the quit and suspend characters are
    // therefore disabled one by one below.
    t.c_lflag &= tcflag_t(~(ICANON | ECHO | IEXTEN));
    t.c_iflag &= tcflag_t(~(ICRNL | INLCR | IGNCR | IXON | ISTRIP));
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    t.c_cc[VQUIT] = _POSIX_VDISABLE;
    t.c_cc[VSUSP] = _POSIX_VDISABLE;
    gInterrupts = 0;
    gAwaitingBreak = 0;
    Install(SIGINT, OnInterrupt, &gOldInterrupt);
    Install(SIGTERM, OnFatal, &gOldTerminate);
    Install(SIGHUP, OnFatal, &gOldHangUp);
    // Set before the mode changes, so a signal arriving in between restores the settings, and
    // Leave below does not return early on failure.
    gRaw = 1;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &t) != 0) {
        Leave();
        return false;
    }
    return true;
}

void Leave() {
    if (!gRaw) return;
    gRaw = 0;
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &gSaved);
    sigaction(SIGINT, &gOldInterrupt, nullptr);
    sigaction(SIGTERM, &gOldTerminate, nullptr);
    sigaction(SIGHUP, &gOldHangUp, nullptr);
    gInterrupts = 0;
    gAwaitingBreak = 0;
}

bool Raw() { return gRaw != 0; }

void AwaitBreak(bool on) { gAwaitingBreak = on ? 1 : 0; }

int TakeInterrupts() {
    int n = gInterrupts;
    gInterrupts = 0;
    return n;
}

}  // namespace host::terminal_mode
