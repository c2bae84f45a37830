/*
 * Applies one byte write, or one colour compare, across the four planes at a single offset,
 * passing over each plane whose mode bit is set.
 */
#include "platform/machine/grcg.h"

namespace pc98 {

void Grcg::write(uint8_t* const planes[4], uint32_t offset, uint8_t data) const {
    for (int p = 0; p < 4; ++p) {
        if (s_.mode & (1u << p)) continue;
        uint8_t& b = planes[p][offset];
        if (readModifyWrite())
            b = uint8_t((b & ~data) | (data & s_.tiles[p]));
        else
            b = s_.tiles[p];
    }
}

uint8_t Grcg::compare(const uint8_t* const planes[4], uint32_t offset) const {
    uint8_t equal = 0xFF;
    for (int p = 0; p < 4; ++p) {
        if (s_.mode & (1u << p)) continue;
        // Plane F0h against tile FFh leaves F0h.
        equal = uint8_t(equal & ~(planes[p][offset] ^ s_.tiles[p]));
    }
    return equal;
}

}  // namespace pc98
