// Intel 8255 programmable peripheral interface in mode 0 (basic I/O).
//
// Three 8-bit ports A, B, C and a control port.  What the input pins show is
// supplied by the board (a callback per read would be heavier than needed:
// the board reads the chip's port C latch and answers port A and B itself).
//
// Control port:
//   1mmA Bmcb   mode word: bit 4 A in, bit 1 B in, bit 3 C upper in, bit 0
//               C lower in (mode bits 6-5, 2 must be 0); clears the outputs
//   0--- nnnv   port C bit set/reset: bit nnn of port C becomes v
//
// Not modelled: modes 1 and 2 (strobed and bidirectional); a mode word that
// asks for them is stored but the ports keep working as mode 0.
#pragma once

#include <cstdint>

namespace pc98 {

class Ppi8255 {
public:
    struct State {
        uint8_t mode = 0x9B;     // all ports input
        uint8_t portA = 0;       // output latches
        uint8_t portB = 0;
        uint8_t portC = 0;
        bool operator==(const State&) const = default;
    };

    void reset(uint8_t mode, uint8_t portC) { s_ = State{mode, 0, 0, portC}; }

    // Returns false for a mode word the model does not carry out.
    bool writeControl(uint8_t v);
    void writeA(uint8_t v) { s_.portA = v; }
    void writeB(uint8_t v) { s_.portB = v; }
    void writeC(uint8_t v) { s_.portC = v; }

    // Port C as read: output halves from the latch, input halves from `pins`.
    uint8_t readC(uint8_t pins) const;
    uint8_t portCLatch() const { return s_.portC; }
    bool portAInput() const { return (s_.mode & 0x10) != 0; }

    const State& state() const { return s_; }

private:
    State s_;
};

}  // namespace pc98
