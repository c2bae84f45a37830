// The prompt's front end on a real terminal.  While a DOS program runs:
// - a program that waits for a key and finds none gets the keys typed at
//   the terminal, which is put in raw mode for the rest of that program
//   (no echo, no line editing; output processing stays on).  The terminal
//   waits with a timeout, so virtual time follows real time meanwhile;
// - once the program clears the text screen or places its cursor, its
//   console output no longer streams: the text screen is mirrored at the
//   top of the terminal whenever it changed, with the terminal cursor on
//   the DOS cursor.  At the end the last screen stays and the prompt goes
//   on below it.
// Ctrl-C presses STOP, which breaks into the program (DOS ends it at its
// next DOS or BIOS call); a second Ctrl-C before DOS has broken into the
// program ends pc98, which is the way out of a program that never calls
// either.  The terminal's own settings come back on exit and on a
// fatal signal; under the machine's shell it stays in raw mode, the shell
// reading every key.
//
// While a program runs, virtual time follows real time (the host sleeps
// on the terminal in between), so a program that waits by polling leaves
// the host idle; one that polls the mouse, which a terminal cannot give,
// gets a hint once on how to give it.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "host/clock/machine_ticker.h"
#include "host/clock/real_time_pacer.h"
#include "host/text/console.h"
#include "host/runner/runner.h"
#include "host/terminal/terminal_input.h"
#include "host/terminal/terminal_screen.h"

namespace host {

class TerminalFrontEnd {
public:
    // stdin and stdout are both terminals.
    static bool Available();

    // Takes over the runner's console output and the machine's key waits,
    // for this machine and every one booted later.
    TerminalFrontEnd(Runner& runner, std::ostream& out, std::ostream& err);
    ~TerminalFrontEnd();
    TerminalFrontEnd(const TerminalFrontEnd&) = delete;
    TerminalFrontEnd& operator=(const TerminalFrontEnd&) = delete;

private:
    void attach(pc98::System& system);
    void programStarts(const std::string& name);
    void programEnds();
    void tick();
    void noteMousePolling();
    void noteUnansweredStop();
    void stopSent();
    void stopAnswered();
    bool breakDelivered() const;
    void console(int handle, const char* bytes, size_t n);
    bool keyWait();
    std::vector<TerminalKey> takeKeys();
    void render();
    void leaveScreen();
    void write(const std::string& bytes);

    Runner& runner_;
    std::ostream& out_;
    std::ostream& err_;
    ConsoleConverter stdout_, stderr_;
    ScreenUseDetector detector_;
    ScreenMirror mirror_;
    TerminalKeyReader reader_;
    RealTimePacer pacer_;
    MachineTicker ticker_;
    bool screen_ = false;       // the program uses the text screen as a screen
    bool dirty_ = false;        // it has written since the last mirror update
    pc98::Nanos lastRender_ = 0;
    int terminalSize_ = 0;      // rows * 1000 + columns at the last update
    std::string program_;       // what the shell started, "" at its prompt
    bool keyWaited_ = false;    // a key wait came since the last tick
    uint64_t mousePolls_ = 0;   // INT 33h calls seen at the last tick
    int pollingTicks_ = 0;      // ticks in a row that polled the mouse only
    bool hinted_ = false;       // the mouse hint was given for this program
    int stopTicks_ = -1;        // ticks since STOP went to the program, -1: none
    uint64_t breaksAtStop_ = 0; // INT 23h calls made when it went
};

}  // namespace host
