// The bus-mouse counter logic behind the mouse interface's 8255: two 8-bit
// motion counters, their latches and the button lines.
//
// Controlled by the 8255's port C outputs:
//   x--- ----   latch: a 0 -> 1 change copies the counts into the latches
//               and starts the counts again from zero
//   -x-- ----   nibble shown on port A: 1 = Y, 0 = X
//   --x- ----   1 = high nibble, 0 = low nibble
//   ---x ----   1 = interrupt off (the board gates the timer with it)
// Port A as read:
//   xxx- ----   left, middle, right button, 0 = pressed
//   ---0 ----
//   ---- xxxx   nibble of the latched count (port C bit 7 set) or of the
//               running count (bit 7 clear)
//
// The counts are 8-bit two's complement and wrap past -128..127, as the
// counter chips do; they change whenever motion arrives, also while a
// program reads their nibbles.  Keeping a large move within range is the
// business of whoever moves the mouse (the machine's input queue).
// Not modelled: the mouse's own quadrature signals and the DIP switches on
// port C's low half (read as 0).
#pragma once

#include <cstdint>

namespace pc98 {

class BusMouse {
public:
    struct State {
        int8_t countX = 0, countY = 0;       // running counts
        int8_t latchX = 0, latchY = 0;       // taken at the last latch
        uint8_t buttons = 0;                 // bit 0 left, 1 right, 2 middle: 1 = held
        bool operator==(const State&) const = default;
    };

    void reset() {
        s_ = State{};
        buttonsSeen_ = true;
    }
    void move(int dx, int dy);
    // How much of a move of `d` the running count of an axis takes before it
    // would pass its range (same sign as d, or 0).
    int roomX(int d) const { return Room(s_.countX, d); }
    int roomY(int d) const { return Room(s_.countY, d); }
    void setButton(int button, bool down);
    // Port C changed from `before` to `after`; true when that latched.
    bool portCWritten(uint8_t before, uint8_t after);
    uint8_t portA(uint8_t portC) const;
    // False from a button change until port A has been read after it: the
    // buttons are live lines, so a change nobody sampled is not yet seen.
    bool buttonChangeSeen() const { return buttonsSeen_; }

    const State& state() const { return s_; }
    // Motion counts (|x| + |y|) taken by latches.
    uint64_t countsLatched() const { return latched_; }

private:
    static int Room(int8_t count, int d);
    State s_;
    uint64_t latched_ = 0;
    mutable bool buttonsSeen_ = true;
};

}  // namespace pc98
