// Memory: the plain array and the graphic planes behind the charger.
#include "platform/machine/board.h"

namespace pc98 {
namespace {

// Which plane window a linear address lies in: -1 none, else the offset
// within the window's plane (modulo the plane size).
inline int32_t PlaneOffset(uint32_t linear) {
    if (linear >= plane::kLowWindow && linear < plane::kLowWindowEnd)
        return int32_t((linear - plane::kLowWindow) & (plane::kSize - 1));
    if (linear >= plane::kBase[3] && linear < plane::kBase[3] + plane::kSize)
        return int32_t(linear - plane::kBase[3]);
    return -1;
}

}  // namespace

uint8_t Machine::Impl::read8(uint32_t linear) {
    if (linear < plane::kLowWindow || !grcg.on()) return linear < kMemorySize ? mem[linear] : 0xFF;
    return planeRead(linear);
}

void Machine::Impl::write8(uint32_t linear, uint8_t v) {
    if (linear < plane::kLowWindow) {
        mem[linear] = v;
        return;
    }
    planeWrite(linear, v);
}

uint8_t Machine::Impl::planeRead(uint32_t linear) {
    int32_t offset = PlaneOffset(linear);
    if (offset < 0 || grcg.readModifyWrite()) return linear < kMemorySize ? mem[linear] : 0xFF;
    return grcg.compare(planes, uint32_t(offset));
}

void Machine::Impl::planeWrite(uint32_t linear, uint8_t v) {
    if (linear >= kMemorySize) return;
    int32_t offset = PlaneOffset(linear);
    if (offset < 0) {
        mem[linear] = v;
        return;
    }
    ++planeWrites;
    if (grcg.on())
        grcg.write(planes, uint32_t(offset), v);
    else
        mem[linear] = v;
}

uint8_t* Machine::memory() { return impl_->mem.data(); }
uint8_t Machine::read8(uint32_t linear) { return impl_->read8(linear); }
void Machine::write8(uint32_t linear, uint8_t v) { impl_->write8(linear, v); }
const uint8_t* Machine::plane(int index) const { return impl_->planes[index & 3]; }
uint64_t Machine::planeWriteCount() const { return impl_->planeWrites; }
uint64_t Machine::tileWriteCount() const { return impl_->tileWrites; }

}  // namespace pc98
