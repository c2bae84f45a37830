// Little-endian access to the machine's raw memory for DOS's own
// structures.  Addresses are segment:offset, and an offset that runs past
// FFFFh wraps inside its segment as it would on the processor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pc98::dos {

inline uint32_t Linear(uint16_t seg, uint16_t off) { return uint32_t(seg) * 16u + off; }

class GuestMemory {
public:
    explicit GuestMemory(uint8_t* bytes) : m_(bytes) {}

    uint8_t r8(uint16_t seg, uint16_t off) const { return m_[Linear(seg, off)]; }
    uint16_t r16(uint16_t seg, uint16_t off) const {
        return uint16_t(r8(seg, off) | r8(seg, uint16_t(off + 1)) << 8);
    }
    void w8(uint16_t seg, uint16_t off, uint8_t v) { m_[Linear(seg, off)] = v; }
    void w16(uint16_t seg, uint16_t off, uint16_t v) {
        w8(seg, off, uint8_t(v));
        w8(seg, uint16_t(off + 1), uint8_t(v >> 8));
    }
    void fill(uint16_t seg, uint16_t off, uint8_t v, size_t n) {
        for (size_t i = 0; i < n; ++i) w8(seg, uint16_t(off + i), v);
    }
    void write(uint16_t seg, uint16_t off, const void* src, size_t n) {
        auto* s = static_cast<const uint8_t*>(src);
        for (size_t i = 0; i < n; ++i) w8(seg, uint16_t(off + i), s[i]);
    }
    void read(uint16_t seg, uint16_t off, void* dst, size_t n) const {
        auto* d = static_cast<uint8_t*>(dst);
        for (size_t i = 0; i < n; ++i) d[i] = r8(seg, uint16_t(off + i));
    }

    // The bytes of a '$'-ended string, without the '$'.  One without its '$'
    // stops after a whole segment, each byte read once.
    std::vector<uint8_t> dollarString(uint16_t seg, uint16_t off) const {
        std::vector<uint8_t> text;
        for (uint32_t i = 0; i < 0x10000u; ++i) {
            uint8_t c = r8(seg, uint16_t(off + i));
            if (c == '$') break;
            text.push_back(c);
        }
        return text;
    }

private:
    uint8_t* m_;
};

}  // namespace pc98::dos
