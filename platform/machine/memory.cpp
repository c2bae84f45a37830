// Memory: the plain array and the graphic planes behind the charger.
#include <algorithm>
#include <cstring>

#include "platform/machine/board.h"

namespace pc98 {
namespace {

constexpr uint32_t kPlane3End = plane::kBase[3] + plane::kSize;

// A page never reached yet: its planes still hold the zeros of power-on.
constexpr uint8_t kBlankPlane[plane::kSize] = {};

// Whether [linear, linear + n) touches the plane 3 window.
inline bool Touches(uint32_t linear, size_t n) { return linear < kPlane3End && linear + n > plane::kBase[3]; }

constexpr int32_t kNoWindow = -1;
constexpr int32_t kUnmapped = -2;

// Which plane window a linear address lies in: kNoWindow none, kUnmapped
// the plane 3 window while the CPU does not reach it, else the offset
// within the window's plane (modulo the plane size).
inline int32_t PlaneOffset(uint32_t linear, bool plane3) {
    if (linear >= plane::kLowWindow && linear < plane::kLowWindowEnd)
        return int32_t((linear - plane::kLowWindow) & (plane::kSize - 1));
    if (linear >= plane::kBase[3] && linear < kPlane3End) return plane3 ? int32_t(linear - plane::kBase[3]) : kUnmapped;
    return kNoWindow;
}

// The offset within its plane of an address known to lie in a window; the
// plane 3 window starts a whole number of planes above the low one.
inline uint32_t WindowOffset(uint32_t linear) { return (linear - plane::kLowWindow) & (plane::kSize - 1); }

// What answers a run of addresses: ordinary memory, a plane window, or
// nothing (beyond the array, or the plane 3 window while unmapped: reads
// FFh, writes lost).
enum class Kind { Plain, Window, Outside };

// The kind of memory at `linear` and the first address past its run.
Kind KindAt(uint32_t linear, uint32_t& end, bool plane3) {
    if (linear < plane::kLowWindow) {
        end = plane::kLowWindow;
        return Kind::Plain;
    }
    if (linear < plane::kLowWindowEnd) {
        end = plane::kLowWindowEnd;
        return Kind::Window;
    }
    if (linear < plane::kBase[3]) {
        end = plane::kBase[3];
        return Kind::Plain;
    }
    if (linear < kPlane3End) {
        end = kPlane3End;
        return plane3 ? Kind::Window : Kind::Outside;
    }
    end = kMemorySize;
    return linear < kMemorySize ? Kind::Plain : Kind::Outside;
}

// Splits [linear, linear + n) into runs of one kind: fn(kind, linear, index, length),
// where index counts bytes from the start of the whole run.
template <class Fn>
void ForEachRun(uint32_t linear, size_t n, bool plane3, Fn fn) {
    size_t done = 0;
    while (done < n) {
        uint32_t at = linear + uint32_t(done);
        uint32_t end;
        Kind kind = KindAt(at, end, plane3);
        size_t len = kind == Kind::Outside && at >= kMemorySize ? n - done : std::min<size_t>(n - done, end - at);
        fn(kind, at, done, len);
        done += len;
    }
}

// How many of the n bytes from `linear` lie in a plane window.
uint64_t WindowBytes(uint32_t linear, size_t n, bool plane3) {
    uint64_t count = 0;
    ForEachRun(linear, n, plane3, [&](Kind kind, uint32_t, size_t, size_t len) {
        if (kind == Kind::Window) count += len;
    });
    return count;
}

}  // namespace

uint8_t Machine::Impl::readHigh(uint32_t linear) {
    if (!grcg.on()) return linear < kMemorySize && PlaneOffset(linear, plane3Mapped()) != kUnmapped ? mem[linear] : 0xFF;
    return planeRead(linear);
}

uint8_t Machine::Impl::planeRead(uint32_t linear) {
    int32_t offset = PlaneOffset(linear, plane3Mapped());
    if (offset == kUnmapped) return 0xFF;
    if (offset < 0 || grcg.readModifyWrite()) return linear < kMemorySize ? mem[linear] : 0xFF;
    return grcg.compare(planes, uint32_t(offset));
}

void Machine::Impl::planeWrite(uint32_t linear, uint8_t v) {
    if (linear >= kMemorySize) return;
    int32_t offset = PlaneOffset(linear, plane3Mapped());
    if (offset == kUnmapped) return;
    if (offset < 0) {
        mem[linear] = v;
        return;
    }
    ++planeWrites;
    if (grcg.on())
        chargedWrite(uint32_t(offset), v);
    else
        mem[linear] = v;
}

void Machine::Impl::readBlock(uint32_t linear, uint8_t* dst, size_t n) {
    ForEachRun(linear, n, plane3Mapped(), [&](Kind kind, uint32_t at, size_t i, size_t len) {
        if (kind == Kind::Outside) {
            std::memset(dst + i, 0xFF, len);
        } else if (kind == Kind::Plain || !grcg.on() || grcg.readModifyWrite()) {
            std::memmove(dst + i, mem.data() + at, len);
        } else {
            for (size_t k = 0; k < len; ++k) dst[i + k] = grcg.compare(planes, WindowOffset(at + uint32_t(k)));
        }
    });
}

void Machine::Impl::writeBlock(uint32_t linear, const uint8_t* src, size_t n) {
    ForEachRun(linear, n, plane3Mapped(), [&](Kind kind, uint32_t at, size_t i, size_t len) {
        if (kind == Kind::Outside) return;
        if (kind == Kind::Window) {
            planeWrites += len;
            if (grcg.on()) {
                for (size_t k = 0; k < len; ++k) chargedWrite(WindowOffset(at + uint32_t(k)), src[i + k]);
                return;
            }
        }
        std::memmove(mem.data() + at, src + i, len);
    });
}

void Machine::Impl::fillBlock(uint32_t linear, uint8_t v, size_t n) {
    ForEachRun(linear, n, plane3Mapped(), [&](Kind kind, uint32_t at, size_t, size_t len) {
        if (kind == Kind::Outside) return;
        if (kind == Kind::Window) {
            planeWrites += len;
            if (grcg.on()) {
                for (size_t k = 0; k < len; ++k) chargedWrite(WindowOffset(at + uint32_t(k)), v);
                return;
            }
        }
        std::memset(mem.data() + at, v, len);
    });
}

bool Machine::Impl::moveBlock(uint32_t dst, uint32_t src, size_t n) {
    if (grcg.on()) return false;
    if (n > kMemorySize || dst > kMemorySize - n || src > kMemorySize - n) return false;
    if (dst > src && dst < src + n) return false;  // a forward loop repeats the overlap
    if (!plane3Mapped() && (Touches(dst, n) || Touches(src, n))) return false;
    std::memmove(mem.data() + dst, mem.data() + src, n);
    planeWrites += WindowBytes(dst, n, true);
    return true;
}

void Machine::Impl::reachPage(uint8_t page) {
    if (page == reachedPage) return;
    if (otherPage.empty()) otherPage.assign(4 * plane::kSize, 0);
    for (int i = 0; i < 4; ++i) std::swap_ranges(planes[i], planes[i] + plane::kSize, otherPage.data() + i * plane::kSize);
    reachedPage = page;
}

const uint8_t* Machine::Impl::shownPlane(int i) const {
    if (video.state().shownPage == reachedPage) return planes[i & 3];
    if (otherPage.empty()) return kBlankPlane;
    return otherPage.data() + (i & 3) * plane::kSize;
}

uint8_t* Machine::memory() { return impl_->mem.data(); }
uint8_t Machine::read8(uint32_t linear) { return impl_->read8(linear); }
void Machine::write8(uint32_t linear, uint8_t v) { impl_->write8(linear, v); }
const uint8_t* Machine::plane(int index) const { return impl_->shownPlane(index); }
uint64_t Machine::planeWriteCount() const { return impl_->planeWrites; }
uint64_t Machine::tileWriteCount() const { return impl_->tileWrites; }

}  // namespace pc98
