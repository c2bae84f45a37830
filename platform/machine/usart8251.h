// Intel 8251 USART, receive side only: the keyboard sends its scan codes
// through it.
//
// Status:
//   ---- -x--   transmitter empty (1)
//   ---- --x-   receiver ready: a byte arrived that has not been read
//   ---- ---x   transmitter ready (1)
// Reading the data port returns the last byte received, again and again,
// and clears receiver ready.
//
// Not modelled: the transmit side (commands to the keyboard are accepted and
// dropped), mode and command words (accepted and ignored), error flags.
#pragma once

#include <cstdint>

namespace pc98 {

class Usart8251 {
public:
    struct State {
        uint8_t data = 0;
        bool received = false;
        bool operator==(const State&) const = default;
    };

    void reset() { s_ = State{}; }
    void receive(uint8_t byte) {
        s_.data = byte;
        s_.received = true;
    }
    uint8_t readData() {
        s_.received = false;
        return s_.data;
    }
    uint8_t status() const { return uint8_t(0x05 | (s_.received ? 0x02 : 0)); }
    bool received() const { return s_.received; }
    const State& state() const { return s_; }

private:
    State s_;
};

}  // namespace pc98
