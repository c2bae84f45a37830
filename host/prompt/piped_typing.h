// Lines piped into pc98 (standard input no terminal, no script) typed at
// the machine's shell as a person types them at a terminal: whenever a
// program waits for a key and none is coming, the next line goes to the
// keyboard as key strokes, RETURN at its end, each key once the BIOS has
// taken the one before.  At the end of the input EXIT is typed once, which
// switches the machine off; a program that waits for a key after that gets
// what a script's does (ESC after a virtual second).  Characters that no
// key types are left out, with a note on standard error.
#pragma once

#include <istream>
#include <ostream>

#include "host/runner/runner.h"

namespace host {

class PipedTyping {
public:
    // For the runner's machine and every one booted later.
    PipedTyping(Runner& runner, std::istream& in, std::ostream& err);
    ~PipedTyping();
    PipedTyping(const PipedTyping&) = delete;
    PipedTyping& operator=(const PipedTyping&) = delete;

private:
    void attach(pc98::System& system);
    bool keyWait();
    void type(const std::string& line);

    Runner& runner_;
    std::istream& in_;
    std::ostream& err_;
    bool ended_ = false;
    bool noted_ = false;
};

}  // namespace host
