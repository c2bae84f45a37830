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
// Plane 3 is there only in 16-colour mode: in 8-colour mode the charger
// leaves it alone and leaves it out of the compare, whatever the mode bits.
//
// Not modelled: the later charger's extra registers and any mode bits 5-4.
#pragma once

#include <cstdint>

namespace pc98 {

namespace grcg_word {
// The four planes' bytes at one offset as one word, plane 0 lowest.
constexpr uint32_t Of(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
    return uint32_t(b0) | uint32_t(b1) << 8 | uint32_t(b2) << 16 | uint32_t(b3) << 24;
}
// Mode bits 3-0 as a word with FFh in the byte of each plane left alone.
constexpr uint32_t LeftAlone(unsigned bits) {
    uint32_t w = 0;
    for (int p = 0; p < 4; ++p)
        if (bits & (1u << p)) w |= 0xFFu << (8 * p);
    return w;
}
inline constexpr uint32_t kLeftAlone[16] = {
    LeftAlone(0),  LeftAlone(1),  LeftAlone(2),  LeftAlone(3),  LeftAlone(4),  LeftAlone(5),
    LeftAlone(6),  LeftAlone(7),  LeftAlone(8),  LeftAlone(9),  LeftAlone(10), LeftAlone(11),
    LeftAlone(12), LeftAlone(13), LeftAlone(14), LeftAlone(15),
};
}  // namespace grcg_word

class Grcg {
public:
    struct State {
        uint8_t mode = 0;
        uint8_t tiles[4] = {0, 0, 0, 0};
        uint8_t tileIndex = 0;
        bool operator==(const State&) const = default;
    };

    void reset() {
        s_ = State{};
        leftAlone_ = uint8_t(s_.mode | absent_);
    }
    void writeMode(uint8_t v) {
        s_.mode = v;
        s_.tileIndex = 0;
        leftAlone_ = uint8_t(v | absent_);
    }
    // Whether plane 3 is there (16-colour mode).
    void setFourthPlane(bool present) {
        absent_ = present ? 0 : 0x08;
        leftAlone_ = uint8_t(s_.mode | absent_);
    }
    void writeTile(uint8_t v) {
        s_.tiles[s_.tileIndex] = v;
        s_.tileIndex = uint8_t((s_.tileIndex + 1) & 3);
    }

    bool on() const { return (s_.mode & 0x80) != 0; }
    bool readModifyWrite() const { return (s_.mode & 0x40) != 0; }

    // Whether a write of `data` gives every plane its tile whatever the
    // plane held (a solid fill), and the four tiles as one word.
    bool replacesAll(uint8_t data) const { return (leftAlone_ & 0x0F) == 0 && (!readModifyWrite() || data == 0xFF); }
    uint32_t tileWord() const { return grcg_word::Of(s_.tiles[0], s_.tiles[1], s_.tiles[2], s_.tiles[3]); }
    // The four plane bytes at one offset after a write of `data` there,
    // given what they held; both as one word, plane 0 in the lowest byte.
    // The board calls this once per byte a program writes, so it works on
    // the four planes at once and without branches; a plane left alone
    // keeps its byte.
    uint32_t written(uint32_t old, uint8_t data) const {
        const uint32_t tiles = tileWord();
        const uint32_t d = data * 0x01010101u;
        if ((leftAlone_ & 0x4F) == 0x40) return old ^ ((old ^ tiles) & d);  // every plane, as pictures are drawn
        const uint32_t fresh = readModifyWrite() ? (old & ~d) | (tiles & d) : tiles;
        const uint32_t keep = grcg_word::kLeftAlone[leftAlone_ & 15];
        return (fresh & ~keep) | (old & keep);
    }
    // The colour compare of the plane bytes at `offset`; planes[i] points
    // at plane i's bytes.
    uint8_t compare(const uint8_t* const planes[4], uint32_t offset) const {
        uint8_t equal = 0xFF;
        for (int p = 0; p < 4; ++p) {
            if (leftAlone_ & (1u << p)) continue;
            equal = uint8_t(equal & ~(planes[p][offset] ^ s_.tiles[p]));
        }
        return equal;
    }

    const State& state() const { return s_; }

private:
    State s_;
    uint8_t absent_ = 0x08;                       // 08h while plane 3 is not there
    uint8_t leftAlone_ = uint8_t(s_.mode | absent_);  // the mode with the absent plane's bit
};

}  // namespace pc98
