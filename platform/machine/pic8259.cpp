#include "platform/machine/pic8259.h"

namespace pc98 {

namespace {
constexpr uint8_t kIcw4AutoEoi = 0x02;
constexpr uint8_t kIcw4SpecialNested = 0x10;
}  // namespace

void Pic8259::initialise(uint8_t vectorBase, uint8_t icw3, uint8_t icw4, uint8_t mask) {
    s_ = State{};
    s_.vectorBase = uint8_t(vectorBase & 0xF8);
    s_.icw3 = icw3;
    takeIcw4(icw4);
    s_.imr = mask;
}

void Pic8259::takeIcw4(uint8_t v) {
    s_.autoEoi = (v & kIcw4AutoEoi) != 0;
    s_.specialNested = (v & kIcw4SpecialNested) != 0;
}

bool Pic8259::writeCommand(uint8_t v) {
    if (v & 0x10) {  // ICW1
        s_.initStep = 2;
        s_.needIcw4 = (v & 0x01) != 0;
        s_.singleMode = (v & 0x02) != 0;
        s_.imr = 0;
        s_.isr = 0;
        s_.irr = 0;
        s_.readIsr = false;
        takeIcw4(0);  // until an ICW4 says otherwise
        return (v & 0x08) == 0;  // level-triggered mode is not modelled
    }
    if (v & 0x08) {  // OCW3
        if (v & 0x02) s_.readIsr = (v & 0x01) != 0;
        return (v & 0x04) == 0 && (v & 0x40) == 0;  // poll, special mask
    }
    // OCW2
    switch (v & 0xE0) {
        case 0x20: {  // non-specific EOI: the highest line in service
            for (int line = 0; line < 8; ++line) {
                if (s_.isr & (1u << line)) {
                    s_.isr = uint8_t(s_.isr & ~(1u << line));
                    break;
                }
            }
            return true;
        }
        case 0x60:  // specific EOI
            s_.isr = uint8_t(s_.isr & ~(1u << (v & 7)));
            return true;
        default:
            return false;  // rotation and priority commands
    }
}

bool Pic8259::writeData(uint8_t v) {
    switch (s_.initStep) {
        case 2:
            s_.vectorBase = uint8_t(v & 0xF8);
            s_.initStep = s_.singleMode ? (s_.needIcw4 ? 4 : 0) : 3;
            return true;
        case 3:
            s_.icw3 = v;
            s_.initStep = s_.needIcw4 ? 4 : 0;
            return true;
        case 4:
            takeIcw4(v);
            s_.initStep = 0;
            return true;
        default:
            s_.imr = v;
            return true;
    }
}

int Pic8259::pendingLine() const {
    uint8_t ready = uint8_t(s_.irr & ~s_.imr);
    if (!ready) return -1;
    for (int line = 0; line < 8; ++line) {
        uint8_t bit = uint8_t(1u << line);
        if (s_.isr & bit) {
            // A line of this or higher priority is in service; only a slave's
            // line in special fully nested mode asks again.
            const bool slaveAsks = s_.specialNested && (s_.icw3 & bit) && (ready & bit);
            return slaveAsks ? line : -1;
        }
        if (ready & bit) return line;
    }
    return -1;
}

void Pic8259::acknowledge(int line) {
    uint8_t bit = uint8_t(1u << line);
    s_.irr = uint8_t(s_.irr & ~bit);
    if (!s_.autoEoi) s_.isr = uint8_t(s_.isr | bit);
}

}  // namespace pc98
