#include "tests/driver/rig.h"

#include <cstring>

#include "driver/pc98_io.h"

namespace nezmo::test {

namespace {

constexpr uint16_t kFramesSegment = 0x3000;

// The DOS calls the driver makes at installation and removal.
void DosStandIn(DriverRig& rig, Regs& r) {
    pc98::Machine& m = rig.m;
    // The log length taken here splits the port log: entries with a lower index came before this
    // call.
    rig.dosCalls.push_back({r.ax, m.portLog().size()});
    switch (r.ah()) {
    case 0x09: {
        uint32_t at = MakeFar(r.ds, r.dx).linear();
        while (m.memory()[at] != '$') rig.printed += char(m.memory()[at++]);
        break;
    }
    case 0x25: m.setVector(r.al(), MakeFar(r.ds, r.dx)); break;
    case 0x35: {
        FarPtr v = m.vector(r.al());
        r.es = v.seg;
        r.bx = v.off;
        break;
    }
    // Only noted: the memory stays as it is, so a test can still read the work area after removal.
    case 0x49: rig.freed.push_back(r.es); break;
    default: break;
    }
}

}  // namespace

DriverRig::DriverRig(pc98::Machine::HostHandler previousKeyboard, bool tracePorts) : scope_(m) {
    m.setNoteSink({});
    // The application's screen is in 16 colours unless a test switches back.
    m.out(0x6A, 0x01);
    m.setPortTrace(tracePorts);
    FarPtr dos = MakeFar(0x0060, 0x0000);
    m.bind(dos, [this](Regs& r) { DosStandIn(*this, r); }, 0x0060);
    m.setVector(0x21, dos);
    // This must be in place before InstallHooks, which reads the old vector and then replaces it.
    if (previousKeyboard) {
        FarPtr kb = MakeFar(0x0070, 0x0000);
        m.bind(kb, std::move(previousKeyboard), 0x0070);
        m.setVector(0x09, kb);
    }
    m.pushContext({kDriverSegment});
    LoadDriverData();
    InstallHooks();
    // With interrupts off, time can pass in move() and button() without a mouse interrupt; tests
    // raise it through interrupt().
    m.setInterruptFlag(false);
}

DriverRig::~DriverRig() { m.popContext(); }

Regs DriverRig::call(Regs r) {
    sys::intr(0x33, r);
    return r;
}

Regs DriverRig::callPrivate(uint16_t sub, uint16_t cx, uint16_t dx, uint16_t di, uint16_t si) {
    Regs r;
    r.ax = kPrivateFunctionCode;
    r.bx = sub;
    r.cx = cx;
    r.dx = dx;
    r.di = di;
    r.si = si;
    return call(r);
}

void DriverRig::interrupt(int times) {
    for (int i = 0; i < times; ++i) {
        Regs r;
        sys::intr(0x15, r);
    }
}

void DriverRig::move(int dx, int dy) {
    m.queueMouseMotion(dx, dy);
    m.runFor(pc98::Machine::kEventSpacing);
}

void DriverRig::button(int which, bool down) {
    m.queueMouseButton(which, down);
    m.runFor(pc98::Machine::kEventSpacing);
}

Planes DriverRig::planes() const {
    Planes out;
    for (int i = 0; i < 4; ++i) out.p[i].assign(m.plane(i), m.plane(i) + kPlaneBytes);
    return out;
}

void DriverRig::fillPattern() {
    for (int p = 0; p < 4; ++p) {
        uint32_t base = uint32_t(kPlaneSegment[p]) * 16;
        for (int i = 0; i < kPlaneBytes; ++i) m.memory()[base + i] = uint8_t(i * 7 + p * 61 + (i / 80) * 3);
    }
}

FarPtr DriverRig::putFrames(const std::vector<CursorFrame>& frames) {
    std::memcpy(m.memory() + kFramesSegment * 16u, frames.data(), frames.size() * sizeof(CursorFrame));
    return MakeFar(kFramesSegment, 0);
}

Planes Reference(const Planes& under, const CursorImage& image, int left, int top) {
    Planes out = under;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            int sx = left + x, sy = top + y;
            // Clipped before the division, as -3 / 8 is 0 and would hit the row's first byte.
            if (sx < 0 || sx > 639 || sy < 0 || sy > 399) continue;
            int byte = 2 * y + x / 8;
            uint8_t bit = uint8_t(0x80 >> (x % 8));
            // A set mask bit is transparent and keeps the background.
            if (image.mask[byte] & bit) continue;
            // Pixel (10, 2) is in byte 1 + 160 = 161, bit 0x20.
            int offset = sx / 8 + 80 * sy;
            uint8_t screenBit = uint8_t(0x80 >> (sx % 8));
            for (int p = 0; p < 4; ++p) {
                if (image.colour[p][byte] & bit) out.p[p][offset] |= screenBit;
                else out.p[p][offset] &= uint8_t(~screenBit);
            }
        }
    }
    return out;
}

CursorFrame ArrowFrame() {
    CursorFrame f;
    InitArrowFrame(f);
    return f;
}

CursorFrame SolidFrame(uint8_t colour, int16_t delay, int16_t next) {
    CursorFrame f;
    // The zeroed mask makes all 256 pixels opaque.
    std::memset(&f, 0, sizeof f);
    for (int i = 0; i < 32; ++i)
        for (int p = 0; p < 4; ++p) f.image.colour[p][i] = (colour >> p) & 1 ? 0xFF : 0x00;
    f.delay = delay;
    f.next = next;
    return f;
}

}  // namespace nezmo::test
