// Directive lines for the host runner: guest code hands one over with
// INT FEh, DS:DX a NUL-ended line (".mouse 10 0", ".screenshot x.png"),
// and finds the runner's answer in AX.  A machine run without a runner that
// takes them leaves AX as it was, so a caller sets kDirectiveUnanswered
// first.
#pragma once

#include <cstdint>

namespace dos {

constexpr uint8_t kDirectiveVector = 0xFE;

enum DirectiveReply : uint16_t {
    kDirectiveDone = 0,              // carried out
    kDirectiveRefused = 1,           // not a directive, or it failed (the reason is on the console)
    kDirectiveRestart = 3,           // the machine restarts for it: the shell ends
    kDirectiveUnanswered = 0xFFFF,   // no runner took the line
};

}  // namespace dos
