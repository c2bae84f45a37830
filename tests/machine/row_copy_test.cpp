// The row copies against one copyToFar/copyFromFar a row on a twin machine,
// which the bulk test holds to a byte loop: plain memory, rows of the plane
// windows with the charger off and on, far rows that wrap at the end of a
// segment, and the bus counters the same in every case.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/api.h"
#include "platform/machine/machine.h"

namespace pc98::test {
namespace {

struct Case {
    const char* name;
    bool toFar;
    FarPtr far;
    uint16_t farStride, nearStride, n, rows;
    uint8_t chargerMode;  // 0: off
};

const Case kCases[] = {
    {"plain memory, rows to far", true, MakeFar(0x3000, 0x0010), 80, 3, 3, 16, 0},
    {"plain memory, rows from far", false, MakeFar(0x3000, 0x0010), 80, 3, 3, 16, 0},
    {"cursor save of plane 1, charger off", false, MakeFar(0xB000, 0x1234), 80, 3, 3, 16, 0},
    {"cursor restore to plane 0, charger off", true, MakeFar(0xA800, 0x1234), 80, 3, 2, 16, 0},
    {"loupe restore to plane 3, tile write", true, MakeFar(0xE000, 0x0400), 80, 7, 7, 56, 0x80},
    {"loupe save of plane 2, read-modify-write", false, MakeFar(0xB800, 0x0400), 80, 7, 7, 56, 0xC0},
    {"rows to far wrapping at 64 KiB", true, MakeFar(0xB800, 0xFFC0), 80, 5, 5, 4, 0x80},
    {"rows from far wrapping inside a row", false, MakeFar(0x2000, 0xFFFE), 80, 5, 5, 3, 0},
    {"more than 255 bytes a row, more than 255 rows", true, MakeFar(0x1000, 0x0000), 300, 260, 260, 258, 0},
    {"no rows", true, MakeFar(0xA800, 0x0000), 80, 3, 3, 0, 0x80},
};

void Prepare(Machine& m, const Case& c) {
    m.setNoteSink({});
    uint8_t* mem = m.memory();
    for (uint32_t i = 0; i < kMemorySize; ++i) mem[i] = uint8_t(i * 13 + (i >> 9));
    if (c.chargerMode) {
        m.out(0x7C, c.chargerMode);
        for (uint8_t t : {0x12, 0x34, 0x56, 0x78}) m.out(0x7E, t);
    }
}

TEST(RowCopyTest, RowsDoWhatOneCopyARowDoes) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Machine rows, single;
        Prepare(rows, c);
        Prepare(single, c);
        const size_t nearBytes = size_t(c.nearStride) * c.rows + c.n;
        std::vector<uint8_t> nearRows(nearBytes), nearSingle(nearBytes);
        for (size_t i = 0; i < nearBytes; ++i) nearRows[i] = nearSingle[i] = uint8_t(i * 7 + 3);

        {
            MachineScope scope(rows);
            if (c.toFar)
                sys::copyRowsToFar(c.far, c.farStride, nearRows.data(), c.nearStride, c.n, c.rows);
            else
                sys::copyRowsFromFar(nearRows.data(), c.nearStride, c.far, c.farStride, c.n, c.rows);
        }
        {
            MachineScope scope(single);
            for (uint16_t i = 0; i < c.rows; ++i) {
                FarPtr at{uint16_t(c.far.off + i * c.farStride), c.far.seg};
                uint8_t* host = nearSingle.data() + size_t(i) * c.nearStride;
                if (c.toFar)
                    sys::copyToFar(at, host, c.n);
                else
                    sys::copyFromFar(host, at, c.n);
            }
        }

        EXPECT_EQ(std::memcmp(rows.memory(), single.memory(), kMemorySize), 0) << "memory differs";
        EXPECT_EQ(nearRows, nearSingle) << "bytes read differ";
        EXPECT_EQ(rows.planeWriteCount(), single.planeWriteCount());
        EXPECT_EQ(rows.tileWriteCount(), single.tileWriteCount());
    }
}

// The counters themselves: a cursor's restore through the charger writes
// each of its bytes to the planes once.
TEST(RowCopyTest, ChargedRowsCountOnePlaneWriteAByte) {
    Machine m;
    Prepare(m, Case{"", true, {}, 0, 0, 0, 0, 0x80});
    const uint64_t before = m.planeWriteCount();
    uint8_t buffer[48] = {};
    MachineScope scope(m);
    sys::copyRowsToFar(MakeFar(0xA800, 0x0100), 80, buffer, 3, 3, 16);
    EXPECT_EQ(m.planeWriteCount() - before, 48u);
}

}  // namespace
}  // namespace pc98::test
