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
// Ctrl-C types ESC, the way out of every waiting program; a second Ctrl-C
// before the program has asked for a key ends pc98 (a program that runs
// without ever reading the keyboard).  The terminal's own settings come
// back at the end of each program, on exit and on a fatal signal.
#pragma once

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include "host/console.h"
#include "host/runner.h"
#include "host/terminal_keys.h"
#include "host/terminal_pacer.h"
#include "host/terminal_screen.h"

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
    void commandStarts();
    void commandEnds();
    void console(int handle, const char* bytes, size_t n);
    bool keyWait();
    void readKeys(pc98::Nanos timeout, std::vector<TerminalKey>& keys);
    void queue(const std::vector<TerminalKey>& keys);
    void render();
    void write(const std::string& bytes);
    static pc98::Nanos RealNow();

    Runner& runner_;
    std::ostream& out_;
    std::ostream& err_;
    ConsoleConverter stdout_, stderr_;
    ScreenUseDetector detector_;
    ScreenMirror mirror_;
    TerminalKeyDecoder decoder_;
    RealTimePacer pacer_;
    bool screen_ = false;       // the program uses the text screen as a screen
    bool dirty_ = false;        // it has written since the last mirror update
    pc98::Nanos lastRender_ = 0;
    int terminalSize_ = 0;      // rows * 1000 + columns at the last update
    bool inputClosed_ = false;  // the terminal has hung up
};

}  // namespace host
