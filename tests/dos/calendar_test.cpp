// The calendar clock of INT 1Ch: BCD bytes from a settable wall clock that
// runs with virtual time.
#include "tests/dos/dos_fixture.h"

namespace pc98::testing {
namespace {

class CalendarTest : public DosTest {
protected:
    std::vector<uint8_t> Read() {
        Regs r;
        r.ax = 0x0000, r.es = 0x8000, r.bx = 0x0010;
        Int(0x1C, r);
        return std::vector<uint8_t>(mem() + 0x80010, mem() + 0x80016);
    }
};

TEST_F(CalendarTest, BcdBytesAcrossDaysMonthsAndYears) {
    struct Case {
        WallClock set;
        Nanos run;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {{2026, 12, 20, 12, 0, 0}, 0, {0x26, 0xC0, 0x20, 0x12, 0x00, 0x00}},              // a Sunday
        {{2026, 12, 20, 12, 0, 0}, 61'500'000'000, {0x26, 0xC0, 0x20, 0x12, 0x01, 0x01}},  // runs on
        {{1999, 12, 31, 23, 59, 59}, 1'000'000'000, {0x00, 0x16, 0x01, 0x00, 0x00, 0x00}},  // into 2000, a Saturday
        {{2028, 2, 28, 23, 59, 59}, 1'000'000'000, {0x28, 0x22, 0x29, 0x00, 0x00, 0x00}},   // leap day, Tuesday
        {{2100, 3, 1, 0, 0, 0}, 0, {0x79, 0x33, 0x01, 0x00, 0x00, 0x00}},  // past the digits: 2079, a Wednesday
        {{1970, 6, 15, 9, 0, 0}, 0, {0x80, 0x60, 0x15, 0x09, 0x00, 0x00}},  // before them: 1980, a Sunday
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.set.year);
        sys().setClock(k.set);
        machine().runFor(k.run);
        EXPECT_EQ(Read(), k.bytes);
        int year = (k.bytes[0] >> 4) * 10 + (k.bytes[0] & 15);
        EXPECT_EQ(Dos(0x2A00).cx, year < 80 ? 2000 + year : 1900 + year) << "DOS tells the same year";
    }
}

TEST_F(CalendarTest, SetThroughTheBiosAndRefuseNonsense) {
    const uint8_t good[6] = {0x95, 0x31, 0x15, 0x08, 0x30, 0x00};  // 1995-03-15 08:30:00
    std::copy(good, good + 6, mem() + 0x80020);
    Regs r;
    r.ax = 0x0100, r.es = 0x8000, r.bx = 0x0020;
    Int(0x1C, r);
    EXPECT_EQ(Read(), (std::vector<uint8_t>{0x95, 0x33, 0x15, 0x08, 0x30, 0x00}));  // a Wednesday
    const uint8_t bad[6] = {0x95, 0x21, 0x30, 0x08, 0x30, 0x00};  // 30 February
    std::copy(bad, bad + 6, mem() + 0x80020);
    Int(0x1C, r);
    EXPECT_EQ(Read()[1], 0x33) << "the clock keeps its time";
}

}  // namespace
}  // namespace pc98::testing
