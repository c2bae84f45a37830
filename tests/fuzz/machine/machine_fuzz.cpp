// Random guest actions against a bare machine: far accesses of any
// segment:offset and length, port writes and reads, software interrupts
// and far calls through any vector or address, vectors pointed anywhere,
// interrupts enabled and disabled, input events and time running on.
// Whatever the guest does, the host must stay inside the machine's memory,
// never hang and never crash; the sanitizers watch the accesses.  Calls to
// addresses with nothing bound run whatever bytes lie there as code.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/api.h"
#include "platform/machine/machine.h"
#include "tests/fuzz/byte_reader.h"

namespace {

constexpr uint16_t kProgramSegment = 0x1000;
// Larger than any far range a guest can name, so host buffers never limit.
constexpr size_t kMaxSpan = 0x20000;

int g_depth = 0;
fuzz::ByteReader* g_in = nullptr;

FarPtr AnyFar(fuzz::ByteReader& in) {
    uint16_t off = in.u16();
    return FarPtr{off, in.u16()};
}

// A length: mostly short, sometimes up to a segment, now and then across
// the segment end or beyond what any segment holds.
size_t AnySpan(fuzz::ByteReader& in) {
    switch (in.u8() & 15) {
    default: return in.u8();
    case 12: case 13: return in.u16();
    case 14: return 0x10000 - 8 + (in.u8() & 15);
    case 15: return in.below(kMaxSpan + 1);
    }
}

Regs AnyRegs(fuzz::ByteReader& in) {
    Regs r;
    r.ax = in.u16();
    r.bx = in.u16();
    r.cx = in.u16();
    r.dx = in.u16();
    r.si = in.u16();
    r.di = in.u16();
    r.ds = in.u16();
    r.es = in.u16();
    r.flags = in.u16();
    return r;
}

void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "machine fuzz: %s\n", what);
        std::abort();
    }
}

void Step(pc98::Machine& m, fuzz::ByteReader& in, std::vector<uint8_t>& buf);

// A bound handler that runs a few more guest actions, possibly nested: it
// stands for guest code reached through a vector or a hardware interrupt.
void Nested(Regs& r) {
    if (g_depth >= 4 || !g_in) return;
    ++g_depth;
    static std::vector<uint8_t> buf(kMaxSpan);
    pc98::Machine& m = *pc98::CurrentMachine();
    for (int i = 0, n = g_in->u8() & 3; i < n; ++i) Step(m, *g_in, buf);
    r.ax ^= r.bx;
    --g_depth;
}

void Step(pc98::Machine& m, fuzz::ByteReader& in, std::vector<uint8_t>& buf) {
    switch (in.u8() % 24) {
    case 0: sys::poke8(AnyFar(in), in.u8()); break;
    case 1: (void)sys::peek8(AnyFar(in)); break;
    case 2: sys::poke16(AnyFar(in), in.u16()); break;
    case 3: (void)sys::peek16(AnyFar(in)); break;
    case 4: { FarPtr p = AnyFar(in); sys::pokeFar(p, AnyFar(in)); break; }
    case 5: (void)sys::peekFar(AnyFar(in)); break;
    case 6: { FarPtr p = AnyFar(in); sys::copyToFar(p, buf.data(), AnySpan(in)); break; }
    case 7: { FarPtr p = AnyFar(in); sys::copyFromFar(buf.data(), p, AnySpan(in)); break; }
    case 8: { FarPtr d = AnyFar(in); FarPtr s = AnyFar(in); sys::copyFar(d, s, AnySpan(in)); break; }
    case 9: { FarPtr p = AnyFar(in); uint8_t v = in.u8(); sys::fillFar(p, v, AnySpan(in)); break; }
    case 10: { uint16_t port = in.u16(); sys::outp(port, in.u8()); break; }
    case 11: (void)sys::inp(in.u16()); break;
    case 12: {
        // Ports the board decodes, so that the chips see sequences of writes.
        static const uint16_t kPorts[] = {0x00, 0x02, 0x08, 0x0A, 0x41, 0x43, 0x60, 0x62, 0x64,
                                          0x68, 0x6A, 0x7C, 0x7E, 0xA0, 0xA2, 0xA4, 0xA6, 0xA8,
                                          0xAA, 0xAC, 0xAE, 0x7FD9, 0x7FDB, 0x7FDD, 0x7FDF, 0xBFDB};
        uint16_t port = kPorts[in.u8() % (sizeof kPorts / sizeof kPorts[0])];
        for (int i = 0, n = 1 + (in.u8() & 15); i < n; ++i) sys::outp(port, in.u8());
        break;
    }
    case 13: { uint8_t v = in.u8(); Regs r = AnyRegs(in); sys::intr(v, r); break; }
    case 14: { FarPtr t = AnyFar(in); Regs r = AnyRegs(in); sys::callFar(t, r); break; }
    case 15: { uint8_t v = in.u8(); sys::setVector(v, AnyFar(in)); break; }
    case 16: {
        // Points a vector at bound guest code.
        uint8_t v = in.u8();
        sys::setVector(v, FarPtr{uint16_t(sys::kCodeWindowStart + (in.u8() & 7)), kProgramSegment});
        break;
    }
    case 17: if (in.u8() & 1) sys::sti(); else sys::cli(); break;
    case 18: m.runFor(pc98::Nanos(in.u8()) * 1'000'000); break;
    // One operand per statement: argument order differs between compilers,
    // and a found input must replay the same in every build.
    case 19: { int dx = int8_t(in.u8()) * 8; m.queueMouseMotion(dx, int8_t(in.u8()) * 8); break; }
    case 20: { int button = in.u8() % 3; m.queueMouseButton(button, in.u8() & 1); break; }
    case 21: { uint8_t code = in.u8(); m.queueKey(code, in.u8() & 1); break; }
    case 22: {
        FarPtr p = AnyFar(in);
        size_t n = AnySpan(in);
        uint8_t* q = static_cast<uint8_t*>(sys::hostPointer(p, n));
        if (q) {
            Check(q >= m.memory() && q + n <= m.memory() + pc98::kMemorySize, "hostPointer out of memory");
            FarPtr back = sys::farFromHost(q);
            Check(back.linear() == p.linear(), "farFromHost does not invert hostPointer");
        }
        break;
    }
    default: {
        uint16_t off = in.u16();
        size_t n = in.below(0x10000 - off + 1u);
        uint8_t* q = static_cast<uint8_t*>(sys::nearPointer(off, n));
        Check(q >= m.memory() && q + n <= m.memory() + pc98::kMemorySize, "nearPointer out of memory");
        break;
    }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pc98::Machine m;
    m.setNoteSink({});
    pc98::MachineScope scope(m);
    m.pushContext({kProgramSegment});
    for (uint16_t off = 0; off < 8; ++off)
        m.bind(FarPtr{uint16_t(sys::kCodeWindowStart + off), kProgramSegment}, Nested, kProgramSegment);
    fuzz::ByteReader in(data, size);
    g_in = &in;
    std::vector<uint8_t> buf(kMaxSpan);
    // Calls land on whatever bytes the steps left in memory, which the
    // processor runs: a fault ends that call, a loop is stopped soon.
    m.setGuestCallLimit(2'000'000);
    for (int steps = 0; !in.done() && steps < 300; ++steps) {
        try {
            Step(m, in, buf);
        } catch (const pc98::GuestFault&) {
            g_depth = 0;
        }
    }
    // Let queued events and enabled interrupts run out.
    try {
        sys::sti();
        m.runFor(100'000'000);
    } catch (const pc98::GuestFault&) {
    }
    g_in = nullptr;
    m.popContext();
    return 0;
}
