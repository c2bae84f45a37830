// Graphic charger: a write-through colour unit in front of four bit planes.
//
// Mode register:
//   x--- ----   1 = charger on, 0 = off (plane memory reads and writes plainly)
//   -x-- ----   1 = read-modify-write, 0 = tile write
//   ---- xxxx   1 = leave plane 3..0 alone
// Tile register: each write loads the next tile (plane 0, 1, 2, 3, then 0
// again); a mode write starts again at plane 0.
//
// With the charger on, a byte written at a plane offset reaches every
// enabled plane at that offset:
//   read-modify-write: plane = (plane AND NOT data) OR (data AND tile)
//   tile write:        plane = tile, whatever the data
// A read in tile-write mode returns the colour compare (1 where every
// enabled plane equals its tile bit); in read-modify-write mode reads are
// plain reads of the addressed plane (the board does those).
//
// Not modelled: the later charger's extra registers and any mode bits 5-4.
#pragma once

#include <cstdint>

namespace pc98 {

class Grcg {
public:
    struct State {
        uint8_t mode = 0;
        uint8_t tiles[4] = {0, 0, 0, 0};
        uint8_t tileIndex = 0;
        bool operator==(const State&) const = default;
    };

    void reset() { s_ = State{}; }
    void writeMode(uint8_t v) {
        s_.mode = v;
        s_.tileIndex = 0;
    }
    void writeTile(uint8_t v) {
        s_.tiles[s_.tileIndex] = v;
        s_.tileIndex = uint8_t((s_.tileIndex + 1) & 3);
    }

    bool on() const { return (s_.mode & 0x80) != 0; }
    bool readModifyWrite() const { return (s_.mode & 0x40) != 0; }

    // planes[i] points at plane i's bytes; offset is within the plane.
    // Inline: the board calls these once per byte a program writes or reads.
    void write(uint8_t* const planes[4], uint32_t offset, uint8_t data) const {
        const uint8_t mode = s_.mode;
        if (mode & 0x40) {
            for (int p = 0; p < 4; ++p) {
                if (mode & (1u << p)) continue;
                uint8_t& b = planes[p][offset];
                b = uint8_t((b & ~data) | (data & s_.tiles[p]));
            }
        } else {
            for (int p = 0; p < 4; ++p)
                if (!(mode & (1u << p))) planes[p][offset] = s_.tiles[p];
        }
    }
    uint8_t compare(const uint8_t* const planes[4], uint32_t offset) const {
        uint8_t equal = 0xFF;
        for (int p = 0; p < 4; ++p) {
            if (s_.mode & (1u << p)) continue;
            equal = uint8_t(equal & ~(planes[p][offset] ^ s_.tiles[p]));
        }
        return equal;
    }

    const State& state() const { return s_; }

private:
    State s_;
};

}  // namespace pc98
