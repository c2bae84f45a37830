// Programs starting programs (4Bh with 4Dh), directory searches through the
// DTA (4Eh/4Fh) and breaking into the program in the foreground.
#include <sys/stat.h>
#include <utime.h>

#include <cstring>
#include <ctime>

#include "platform/api.h"
#include "platform/dos_abi/exec_block.h"
#include "tests/dos/dos_fixture.h"

namespace pc98::testing {
namespace {

// Scratch near data of the parent: the program name, tail and parameter block.
struct ParentData {
    char path[32];
    // Laid out as DOS keeps it at offset 80h of a PSP: a length byte, the text, then a carriage
    // return that the length leaves out.
    uint8_t tail[16];
    dos::ExecBlock block;
    uint8_t dta[43];
};

// Programs are plain functions without arguments, so Child and Parent hand what they saw to the
// tests through this global.
struct Result {
    uint16_t carry, ax, returnCode;
    std::string childTail, childEnv;
    uint16_t childParent, parentPsp;
} result;

// Gets its own PSP segment with 62h, then reads from that PSP the parent's segment (16h), the tail
// (80h) and the environment segment (2Ch).
void Child() {
    Regs r;
    r.ax = 0x6200;
    sys::intr(0x21, r);
    result.childParent = sys::peek16(MakeFar(r.bx, 0x16));
    uint8_t n = sys::peek8(MakeFar(r.bx, 0x80));
    result.childTail.clear();
    for (uint8_t i = 0; i < n; ++i) result.childTail.push_back(char(sys::peek8(MakeFar(r.bx, uint16_t(0x81 + i)))));
    uint16_t env = sys::peek16(MakeFar(r.bx, 0x2C));
    result.childEnv.clear();
    // One more NUL closes the list of NUL-ended strings, so only two zero bytes in a row stop the
    // loop. A single NUL becomes ';': A=1, NUL, B=2, NUL, NUL gives "A=1;B=2".
    for (uint16_t i = 0; sys::peek8(MakeFar(env, i)) || sys::peek8(MakeFar(env, uint16_t(i + 1))); ++i)
        result.childEnv.push_back(char(sys::peek8(MakeFar(env, i)) ? sys::peek8(MakeFar(env, i)) : ';'));
    r.ax = 0x4C2A;
    sys::intr(0x21, r);
}

// Waits in the way a program polling the BIOS does, until broken into.
void Spinner() {
    for (;;) {
        Regs r;
        r.ax = 0x0200;
        sys::intr(0x18, r);
    }
}

// Read when a program runs, not when it is registered: the name Parent starts or, in the search
// test, the pattern.
const char* gProgram = "A:\\CHILD.COM";

void Parent() {
    ParentData& d = sys::ProgramData<ParentData>();
    std::memset(&d, 0, sizeof d);
    std::strcpy(d.path, gProgram);
    const char tail[] = " /X 1\r";
    // sizeof is 7 with the closing NUL, so the length is 5, without the carriage return; the copy
    // below takes 6 bytes, with it.
    d.tail[0] = sizeof tail - 2;
    std::memcpy(d.tail + 1, tail, sizeof tail - 1);
    // The rest of the block stays zero from the memset; a zero environment segment asks DOS for a
    // copy of the parent's.
    d.block.tail = sys::farOf(d.tail);
    Regs r;
    r.ax = 0x4B00;
    FarPtr p = sys::farOf(d.path), b = sys::farOf(&d.block);
    r.ds = p.seg, r.dx = p.off, r.es = b.seg, r.bx = b.off;
    sys::intr(0x21, r);
    // Saved now, because the 4Dh call below reuses the registers.
    result.carry = r.carry();
    result.ax = r.ax;
    r = Regs{};
    r.ax = 0x4D00;
    sys::intr(0x21, r);
    result.returnCode = r.ax;
    result.parentPsp = sys::ownSegment();
}

class ExecTest : public DosTest {
protected:
    void SetUp() override {
        DosTest::SetUp();
        sys().registerProgram({"PARENT", Parent, sizeof(ParentData)});
        sys().registerProgram({"CHILD", Child, 16});
        sys().registerProgram({"SPIN", Spinner, 16});
        result = Result{};
    }
};

TEST_F(ExecTest, ChildGetsTailAndCopyOfEnvironmentAndReturnsItsCode) {
    sys().setEnv("USER", "kobaru");
    size_t blocks = sys().memoryChain().size();
    gProgram = "A:\\CHILD.COM";
    EXPECT_EQ(sys().run("parent"), 0);
    EXPECT_EQ(result.carry, 0);
    EXPECT_EQ(result.returnCode, 0x002A);
    EXPECT_EQ(result.childTail, " /X 1");
    EXPECT_EQ(result.childParent, result.parentPsp);
    EXPECT_NE(result.childEnv.find("USER=kobaru"), std::string::npos) << result.childEnv;
    // Everything the parent and child were given must be free again, or the chain would differ
    // from the one counted before the run.
    EXPECT_EQ(sys().memoryChain().size(), blocks);
}

TEST_F(ExecTest, RefusesNamesThatAreNoProgram) {
    // CHILD is registered, yet its bare name is refused: 4Bh adds no extension.
    for (const char* name : {"A:\\NOSUCH.COM", "CHILD", "CHILD.BAT"}) {
        SCOPED_TRACE(name);
        gProgram = name;
        sys().run("parent");
        EXPECT_EQ(result.carry, 1);
        EXPECT_EQ(result.ax, 2);
    }
}

TEST_F(ExecTest, StopEndsTheForegroundProgramWithBreakType) {
    gProgram = "A:\\SPIN.COM";
    // Pressed once the child runs: the parent is done with its calls by then.
    machine().schedule(machine().now() + 50'000'000, [this] {
        machine().queueKey(0x60, true);
        machine().queueKey(0x60, false);
    });
    // The break ends the child alone; the parent goes on to its 4Dh call and ends normally.
    EXPECT_EQ(sys().run("parent"), 0);
    EXPECT_EQ(result.carry, 0);
    // AH tells how the child ended (1 is a break, 0 a normal exit) and AL its code.
    EXPECT_EQ(result.returnCode, 0x0100) << "ended by a break";
    EXPECT_NE(out_.find("^C"), std::string::npos) << out_;
}

struct SearchData {
    // A find record: the name starts at 1Eh and takes up to 13 bytes with its NUL, 30 + 13 = 43.
    uint8_t dta[43];
    char spec[16];
};

std::vector<std::string> found;

void Search() {
    SearchData& d = sys::ProgramData<SearchData>();
    Regs r;
    FarPtr dta = sys::farOf(d.dta);
    // The DTA must be set before the search, since 4Eh writes its record there and 4Fh continues
    // from it.
    r.ax = 0x1A00, r.ds = dta.seg, r.dx = dta.off;
    sys::intr(0x21, r);
    FarPtr spec = sys::farOf(d.spec);
    r = Regs{};
    r.ax = 0x4E00, r.cx = 0x10, r.ds = spec.seg, r.dx = spec.off;
    for (sys::intr(0x21, r); !r.carry(); r = Regs{}, r.ax = 0x4F00, sys::intr(0x21, r)) {
        uint32_t size = d.dta[0x1A] | d.dta[0x1B] << 8 | d.dta[0x1C] << 16 | uint32_t(d.dta[0x1D]) << 24;
        // Year since 1980 in the top 7 bits, month in 4, day in 5: 5D94h is 46, 12, 20, so
        // 2026-12-20.
        uint16_t date = uint16_t(d.dta[0x18] | d.dta[0x19] << 8);
        found.push_back(std::string(reinterpret_cast<char*>(d.dta + 0x1E)) + " " + std::to_string(size) +
                        " " + std::to_string(d.dta[0x15]) + " " + std::to_string(1980 + (date >> 9)) + "-" +
                        std::to_string((date >> 5) & 15) + "-" + std::to_string(date & 31));
    }
    found.push_back("error " + std::to_string(r.ax));
}

TEST_F(ExecTest, FindFirstAndNextWalkTheFolderByPattern) {
    WriteHostFile("readme.txt", "hello");
    WriteHostFile("A.COM", "xyz");
    WriteHostFile("B.CUR", "");
    WriteHostFile("long-name.text", "");
    std::filesystem::create_directory(drive() / "SETS");
    std::tm t{};
    // Months count from 0, so 11 is December. Noon is far from either end of the day, and -1 lets
    // mktime work out daylight saving.
    t.tm_year = 2026 - 1900, t.tm_mon = 11, t.tm_mday = 20, t.tm_hour = 12, t.tm_isdst = -1;
    utimbuf when{std::mktime(&t), std::mktime(&t)};
    for (const char* f : {"readme.txt", "A.COM", "B.CUR", "SETS"}) utime((drive() / f).c_str(), &when);
    sys().registerProgram({"SEARCH", Search, sizeof(SearchData)});
    // Each entry is name, size, attribute (32 archive, 16 folder) and date. "read*" has no
    // extension part and so misses README.TXT; long-name.text does not fit 8.3 and is never
    // listed. Error 18 means no more files, 3 a missing folder.
    struct Case {
        const char* spec;
        std::vector<std::string> want;
    } cases[] = {
        {"*.*", {"A.COM 3 32 2026-12-20", "B.CUR 0 32 2026-12-20", "README.TXT 5 32 2026-12-20",
                 "SETS 0 16 2026-12-20", "error 18"}},
        {"A:\\?.C*", {"A.COM 3 32 2026-12-20", "B.CUR 0 32 2026-12-20", "error 18"}},
        {"read*", {"error 18"}},
        {"readme.*", {"README.TXT 5 32 2026-12-20", "error 18"}},
        {"NOSUCH\\*.*", {"error 3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spec);
        found.clear();
        // The pattern is copied in when the program runs, so setting gProgram after this call is
        // early enough. It must fit the 16 bytes of spec with its NUL.
        sys().registerProgram({"SEARCH", [] {
            std::strcpy(sys::ProgramData<SearchData>().spec, gProgram);
            Search();
        }, sizeof(SearchData)});
        gProgram = c.spec;
        sys().run("search");
        EXPECT_EQ(found, c.want);
    }
}

}  // namespace
}  // namespace pc98::testing
