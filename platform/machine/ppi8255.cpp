/*
 * Decodes control words into the port latches and mixes latch with pins for port C.
 */
#include "platform/machine/ppi8255.h"

namespace pc98 {

bool Ppi8255::writeControl(uint8_t v) {
    if (v & 0x80) {
        s_ = State{v, 0, 0, 0};
        return (v & 0x64) == 0;
    }
    uint8_t bit = uint8_t(1u << ((v >> 1) & 7));
    s_.portC = (v & 1) ? uint8_t(s_.portC | bit) : uint8_t(s_.portC & ~bit);
    return true;
}

uint8_t Ppi8255::readC(uint8_t pins) const {
    // Mode 81h gives 0Fh: lower half from pins, upper from latch.
    uint8_t inputMask = uint8_t(((s_.mode & 0x08) ? 0xF0 : 0) | ((s_.mode & 0x01) ? 0x0F : 0));
    return uint8_t((pins & inputMask) | (s_.portC & ~inputMask));
}

}  // namespace pc98
