// Intel 8259A programmable interrupt controller, one chip.
//
// Eight request lines IR0-IR7; IR0 has the highest priority (fully nested
// mode).  A request is latched in IRR when raised, moves to ISR when the CPU
// acknowledges it, and leaves ISR on an end-of-interrupt command.  A request
// is passed on only when it is unmasked and of higher priority than every
// line in service.  In special fully nested mode (a master's ICW4 bit 4) a
// line that a slave drives (its ICW3 bit) is passed on again while it is in
// service: the slave asks only for a line above its own in service, so a
// higher slave line nests inside a lower slave handler.
//
// Command port (A0 = 0):
//   ICW1  ---1 x-xI   bit 4 set: start initialisation; I (bit 0) = ICW4 follows
//   OCW2  xxx0 0lll   001 = non-specific EOI (20h), 011 = specific EOI of lll
//   OCW3  0xx0 1pRr   R=1: r selects the register read back (0 IRR, 1 ISR)
// Data port (A0 = 1):
//   ICW2  vvvv v---   vector base; ICW3 cascade wiring (stored only);
//   ICW4  ---S --A-   S = special fully nested, A = automatic EOI
//   OCW1  mmmm mmmm   interrupt mask register (1 = masked)
//
// Not modelled (writes that need them report false): rotating priorities,
// special mask mode, poll command, level-triggered mode.  Buffered,
// master/slave and 8080/8086 mode bits are accepted and ignored.
#pragma once

#include <cstdint>

namespace pc98 {

class Pic8259 {
public:
    struct State {
        uint8_t irr = 0;          // requests latched
        uint8_t isr = 0;          // lines in service
        uint8_t imr = 0xFF;       // masks
        uint8_t vectorBase = 0;   // ICW2, low three bits clear
        uint8_t icw3 = 0;
        uint8_t initStep = 0;     // 0 ready; 2, 3, 4: next ICW expected
        bool needIcw4 = false;
        bool singleMode = false;
        bool autoEoi = false;
        bool specialNested = false;  // ICW4 bit 4
        bool readIsr = false;     // OCW3 register select
        bool operator==(const State&) const = default;
    };

    void reset() { s_ = State{}; }
    // Brings the chip to the state an initialisation sequence leaves.
    void initialise(uint8_t vectorBase, uint8_t icw3, uint8_t icw4, uint8_t mask);

    // Both return false for a command the model does not carry out.
    bool writeCommand(uint8_t v);
    bool writeData(uint8_t v);
    uint8_t readCommand() const { return s_.readIsr ? s_.isr : s_.irr; }
    uint8_t readData() const { return s_.imr; }

    void raise(int line) { s_.irr = uint8_t(s_.irr | (1u << line)); }
    void lower(int line) { s_.irr = uint8_t(s_.irr & ~(1u << line)); }
    void setLevel(int line, bool high) { high ? raise(line) : lower(line); }

    // The line the chip would pass on now, or -1.
    int pendingLine() const;
    // The CPU's acknowledge of `line` (from pendingLine): IRR to ISR.
    void acknowledge(int line);
    uint8_t vectorFor(int line) const { return uint8_t(s_.vectorBase | line); }

    const State& state() const { return s_; }

private:
    // The modes ICW4 selects (automatic EOI, special fully nested).
    void takeIcw4(uint8_t v);
    State s_;
};

}  // namespace pc98
