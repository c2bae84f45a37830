// The bulk far-memory calls against a byte loop of single accesses: for
// every charger setting, across the edges of the plane windows, around the
// end of a segment and with a host buffer inside the machine's own memory,
// a bulk call must leave memory, the bytes read and the bus counters exactly
// as the loop does on a twin machine.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/api.h"
#include "platform/machine/machine.h"

namespace pc98::test {
namespace {

enum class Op { ToFar, FromFar, Fill, Far };

struct Charger {
    const char* name;
    uint8_t mode;
    uint8_t tiles[4];
};

constexpr Charger kChargers[] = {
    {"off", 0x00, {0, 0, 0, 0}},
    {"read-modify-write", 0xC0, {0xFF, 0x00, 0xF0, 0x0F}},
    {"tile write", 0x80, {0x12, 0x34, 0x56, 0x78}},
    {"tile write, plane 1 left alone", 0x82, {0x12, 0x34, 0x56, 0x78}},
    {"read-modify-write, planes 0 and 3 left alone", 0xC9, {0xAA, 0x55, 0xCC, 0x33}},
};

struct Case {
    const char* name;
    Op op;
    FarPtr far;          // destination (source for FromFar)
    FarPtr second;       // source of Far
    size_t n;
    int64_t hostAt;      // >= 0: the host buffer is the machine's own memory at this linear address
    uint8_t fill = 0x5A;
};

constexpr int64_t kHostBuffer = -1;

const Case kCases[] = {
    {"into the low window from below", Op::ToFar, MakeFar(0xA7FF, 0x0008), {}, 24, kHostBuffer},
    {"out of the low window into plain memory", Op::ToFar, MakeFar(0xBFFF, 0x0004), {}, 20, kHostBuffer},
    {"across the end of the plane 3 window", Op::ToFar, MakeFar(0xE7FF, 0x0000), {}, 40, kHostBuffer},
    {"a cursor row inside plane 1", Op::ToFar, MakeFar(0xB000, 0x1234), {}, 3, kHostBuffer},
    {"wrapping at the end of a plane segment", Op::ToFar, MakeFar(0xB800, 0xFFF8), {}, 16, kHostBuffer},
    {"twice around a whole segment", Op::ToFar, MakeFar(0xE000, 0x7FF0), {}, 0x10020, kHostBuffer},
    {"from near data one byte behind the plane bytes", Op::ToFar, MakeFar(0xA800, 0x0101), {}, 9, 0xA8100},
    {"to near data one byte ahead of the plane bytes", Op::FromFar, MakeFar(0xA800, 0x0100), {}, 9, 0xA8101},
    {"reads leaving the low window", Op::FromFar, MakeFar(0xBFFF, 0x0008), {}, 16, kHostBuffer},
    {"reads of a loupe row in plane 3", Op::FromFar, MakeFar(0xE000, 0x0400), {}, 7, kHostBuffer},
    {"reads wrapping in a plane segment", Op::FromFar, MakeFar(0xB000, 0xFFFC), {}, 9, kHostBuffer},
    {"fill across both edges of plane 3", Op::Fill, MakeFar(0xDFFF, 0x0008), {}, 0x8010, kHostBuffer},
    {"fill wrapping in plane 0", Op::Fill, MakeFar(0xA800, 0xFFFE), {}, 5, kHostBuffer},
    {"solid fill of a loupe line", Op::Fill, MakeFar(0xA800, 0x1F40), {}, 7, kHostBuffer, 0xFF},
    {"plane to plane, no overlap", Op::Far, MakeFar(0xB000, 0x0010), MakeFar(0xA800, 0x0010), 80, kHostBuffer},
    {"plane to plane one byte ahead (a forward loop repeats)", Op::Far, MakeFar(0xA800, 0x0201),
     MakeFar(0xA800, 0x0200), 12, kHostBuffer},
    {"plane to plane one byte behind", Op::Far, MakeFar(0xA800, 0x0200), MakeFar(0xA800, 0x0201), 12,
     kHostBuffer},
    {"memory to plane wrapping", Op::Far, MakeFar(0xB800, 0xFFFA), MakeFar(0x3000, 0x0000), 10, kHostBuffer},
    {"nothing", Op::ToFar, MakeFar(0xA800, 0x0000), {}, 0, kHostBuffer},
};

// A byte pattern without short repeats, the same on both machines.
void FillMemory(Machine& m) {
    static const std::vector<uint8_t> pattern = [] {
        std::vector<uint8_t> p(kMemorySize);
        uint32_t x = 0x12345678;
        for (uint8_t& b : p) {
            x = x * 1103515245u + 12345u;
            b = uint8_t(x >> 16);
        }
        return p;
    }();
    std::memcpy(m.memory(), pattern.data(), kMemorySize);
}

void SetCharger(Machine& m, const Charger& c) {
    m.out(0x7C, c.mode);
    for (uint8_t t : c.tiles) m.out(0x7E, t);
}

// The host buffer of a case: the machine's own bytes, or a buffer of its own.
uint8_t* HostBytes(Machine& m, const Case& c, std::vector<uint8_t>& own) {
    if (c.hostAt >= 0) return m.memory() + c.hostAt;
    own.resize(c.n);
    for (size_t i = 0; i < c.n; ++i) own[i] = uint8_t(i * 7 + 3);
    return own.data();
}

void Bulk(Machine& m, const Case& c, uint8_t* host) {
    MachineScope scope(m);
    switch (c.op) {
        case Op::ToFar: sys::copyToFar(c.far, host, c.n); break;
        case Op::FromFar: sys::copyFromFar(host, c.far, c.n); break;
        case Op::Fill: sys::fillFar(c.far, c.fill, c.n); break;
        case Op::Far: sys::copyFar(c.far, c.second, c.n); break;
    }
}

void ByteByByte(Machine& m, const Case& c, uint8_t* host) {
    MachineScope scope(m);
    for (size_t i = 0; i < c.n; ++i) {
        FarPtr at = c.far + uint16_t(i);
        switch (c.op) {
            case Op::ToFar: sys::poke8(at, host[i]); break;
            case Op::FromFar: host[i] = sys::peek8(at); break;
            case Op::Fill: sys::poke8(at, c.fill); break;
            case Op::Far: sys::poke8(at, sys::peek8(c.second + uint16_t(i))); break;
        }
    }
}

TEST(BulkAccessTest, BulkCallsDoWhatAByteLoopDoes) {
    for (const Charger& charger : kChargers) {
        for (const Case& c : kCases) {
            SCOPED_TRACE(std::string(charger.name) + ": " + c.name);
            Machine bulk, loop;
            bulk.setNoteSink({});
            loop.setNoteSink({});
            FillMemory(bulk);
            FillMemory(loop);
            SetCharger(bulk, charger);
            SetCharger(loop, charger);
            std::vector<uint8_t> ownBulk, ownLoop;
            uint8_t* hostBulk = HostBytes(bulk, c, ownBulk);
            uint8_t* hostLoop = HostBytes(loop, c, ownLoop);

            Bulk(bulk, c, hostBulk);
            ByteByByte(loop, c, hostLoop);

            EXPECT_EQ(std::memcmp(bulk.memory(), loop.memory(), kMemorySize), 0) << "memory differs";
            EXPECT_EQ(ownBulk, ownLoop) << "bytes read differ";
            EXPECT_EQ(bulk.planeWriteCount(), loop.planeWriteCount());
            EXPECT_EQ(bulk.tileWriteCount(), loop.tileWriteCount());
            EXPECT_EQ(bulk.now(), loop.now());
        }
    }
}

}  // namespace
}  // namespace pc98::test
