// NEC uPD7220 graphic display controller: the command/parameter interface
// and the display timing it is told.
//
// Status (read at the parameter port):
//   x--- ----   light pen (0)
//   -x-- ----   horizontal blank
//   --x- ----   vertical sync
//   ---x ----   DMA (0)
//   ---- x---   drawing (0: nothing is ever drawn by the chip here)
//   ---- -x--   FIFO empty (1: commands take effect at once)
//   ---- --x-   FIFO full (0)
//   ---- ---x   data ready (0)
// The board supplies the two timing bits from the virtual clock.
//
// Commands (written to the command port; parameters follow on the
// parameter port):
//   0000 110e   0Ch blank / 0Dh display on (e = display enable)
//   0000 111e   0Eh/0Fh SYNC, 8 parameters; e = display enable
//   0100 0111   47h PITCH, 1 parameter
//   0100 0110   46h ZOOM, 1 parameter
//   0100 1011   4Bh CSRFORM, up to 3 parameters:
//                 x--- ----  cursor shown    ---x xxxx  lines per row - 1
//                 xx-x xxxx  blink rate low, steady, cursor top line
//                 xxxx x---  cursor bottom line   ---- -xxx  blink rate high
//   0100 1001   49h CSRW, up to 3 parameters: the cursor's word address
//                 (bits 7-0, 15-8, then 17-16 in bits 1-0; the rest is the
//                 graphic dot address, kept but unused)
//   0111 aaaa   70h+a load parameter RAM from address a
// SYNC byte 7 and the low bits of byte 8 give the lines shown:
//   LF = byte7 | (byte8 & 3) << 8.
//
// Not modelled: drawing (FIGS/FIGD/GCHRD/WDAT...), reads of display memory
// through the FIFO, reading the cursor back (CSRR), blinking, the light pen, RESET, START/STOP, VSYNC
// master/slave.  Such commands are refused (writeCommand returns false) and
// their parameters are dropped.
#pragma once

#include <cstdint>

#include "platform/machine/power_on.h"

namespace pc98 {

class Upd7220 {
public:
    static constexpr uint8_t kBlank = 0x0C;
    static constexpr uint8_t kDisplayOn = 0x0D;
    static constexpr uint8_t kSync = 0x0E;
    static constexpr uint8_t kSyncDisplayOn = 0x0F;
    static constexpr uint8_t kZoom = 0x46;
    static constexpr uint8_t kPitch = 0x47;
    static constexpr uint8_t kCsrForm = 0x4B;
    static constexpr uint8_t kCsrWrite = 0x49;
    static constexpr uint8_t kParamRam = 0x70;

    struct State {
        uint8_t command = 0;
        bool commandKnown = false;
        uint8_t paramIndex = 0;
        bool displayOn = false;
        uint8_t sync[8] = {power_on::kSync400[0], power_on::kSync400[1], power_on::kSync400[2],
                           power_on::kSync400[3], power_on::kSync400[4], power_on::kSync400[5],
                           power_on::kSync400[6], power_on::kSync400[7]};  // 400 lines
        uint8_t pitch = 0x28;
        uint8_t zoom = 0;
        uint8_t csrForm[3] = {0, 0, 0};
        uint8_t csrWrite[3] = {0, 0, 0};
        uint8_t paramRam[16] = {};
        bool operator==(const State&) const = default;
    };

    void reset() { s_ = State{}; }
    // False when the command (or, for writeParam, the command the parameter
    // belongs to) is not modelled.
    bool writeCommand(uint8_t v);
    bool writeParam(uint8_t v);
    uint8_t status(bool vsync, bool hblank) const {
        return uint8_t(0x04 | (vsync ? 0x20 : 0) | (hblank ? 0x40 : 0));
    }

    int lines() const { return s_.sync[6] | ((s_.sync[7] & 3) << 8); }
    bool displayOn() const { return s_.displayOn; }
    bool cursorShown() const { return (s_.csrForm[0] & 0x80) != 0; }
    int cursorTop() const { return s_.csrForm[1] & 0x1F; }
    int cursorBottom() const { return s_.csrForm[2] >> 3; }
    uint32_t cursorAddress() const {
        return s_.csrWrite[0] | uint32_t(s_.csrWrite[1]) << 8 | uint32_t(s_.csrWrite[2] & 3) << 16;
    }
    const State& state() const { return s_; }

private:
    State s_;
};

}  // namespace pc98
