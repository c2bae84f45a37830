// The runner's script language: one line is a DOS command line, a comment,
// or a directive to the machine (host/runner/directives.h has them all).
// Parsing is a pure function from a line to a Directive so that it can be
// checked on its own.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/api.h"
#include "platform/dos/system.h"

namespace host {

enum class Op {
    Nothing,     // empty line or comment
    Command,     // a DOS command line, `text`
    Quit,        // `exit`: end of the script or the prompt
    Mouse,       // .mouse DX DY
    Button,      // .button left|right|middle down|up
    Key,         // .key CODE [down|up]
    Type,        // .type TEXT
    Wait,        // .wait N (mouse-interrupt periods) or Nms
    Int,         // .int NN AX=hhhh ...
    Peek,        // .peek SSSS:OOOO LEN
    Poke,        // .poke SSSS:OOOO BB ...
    Fill,        // .fill SSSS:OOOO LEN BB
    Mcb,         // .mcb
    Vector,      // .vector NN
    Exit,        // .exit
    Gdc,         // .gdc
    Env,         // .env NAME=VALUE
    Clock,       // .clock YYYY-MM-DD HH:MM:SS
    Screenshot,  // .screenshot [--text] FILE.png (down: with the text screen)
    Text,        // .text
    Echo,        // .echo TEXT
    Umb,         // .umb on|off (reboots)
    Class,       // .class hhhh (reboots)
    Out,         // .out PORT BB ... (port writes in turn)
    In,          // .in PORT
    Cpu,         // .cpu
    Trace,       // .trace N | off (N decimal)
    Pace,        // .pace Nms (decimal, 1-1000): the spacing of the input lines that follow
    When,        // .when polled | queued: input waits until the program asks its device, or not
};

enum class KeyEdge { Stroke, Down, Up };

struct Directive {
    Op op = Op::Nothing;
    std::string text;            // command line, typed text, file, env name, echo text
    std::string value;           // env value
    int dx = 0, dy = 0;          // .mouse
    int button = 0;              // 0 left, 1 right, 2 middle
    bool down = false;           // .button; .umb on
    uint8_t code = 0;            // .key scan code, .int/.vector number
    KeyEdge edge = KeyEdge::Stroke;
    uint32_t count = 0;          // .wait N / Nms, .peek length, .class value
    bool milliseconds = false;   // .wait Nms
    Regs regs{};                 // .int (flags left at their default)
    FarPtr address{};            // .peek/.poke
    uint16_t port = 0;           // .out/.in
    std::vector<uint8_t> bytes;  // .poke/.out
    pc98::WallClock clock{};     // .clock
};

struct ParseResult {
    bool ok = true;
    Directive directive;
    std::string error;  // why the line is malformed
};

ParseResult ParseLine(std::string_view line);

}  // namespace host
