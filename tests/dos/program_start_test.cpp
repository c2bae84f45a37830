// Program start as DOS does it: PSP, environment, exit codes, staying
// resident and what ending or freeing releases.
#include <cstring>

#include "platform/api.h"
#include "tests/dos/dos_fixture.h"

namespace pc98::testing {
namespace {

struct Seen {
    uint16_t psp = 0;
    std::string tail;
    std::string env;
    std::string path;
    uint16_t parent = 0;
};
Seen seen;

std::string ReadTail(uint16_t psp) {
    uint8_t n = sys::peek8(MakeFar(psp, 0x80));
    std::string s;
    for (int i = 0; i <= n; ++i) s.push_back(char(sys::peek8(MakeFar(psp, uint16_t(0x81 + i)))));
    return s;
}

void Observe() {
    Regs r;
    r.ax = 0x6200;
    sys::intr(0x21, r);
    seen.psp = r.bx;
    seen.tail = ReadTail(r.bx);
    seen.parent = sys::peek16(MakeFar(r.bx, 0x16));
    uint16_t env = sys::peek16(MakeFar(r.bx, 0x2C));
    uint16_t i = 0;
    seen.env.clear();
    while (!(sys::peek8(MakeFar(env, i)) == 0 && sys::peek8(MakeFar(env, uint16_t(i + 1))) == 0))
        seen.env.push_back(char(sys::peek8(MakeFar(env, i++))));
    i += 2;
    EXPECT_EQ(sys::peek16(MakeFar(env, i)), 1);
    seen.path.clear();
    for (i += 2; sys::peek8(MakeFar(env, i)); ++i) seen.path.push_back(char(sys::peek8(MakeFar(env, i))));
}

void ObserveAndExit() {
    Observe();
    Regs r;
    r.ax = 0x4C07;
    sys::intr(0x21, r);
    ADD_FAILURE() << "4Ch returned";
}

class ProgramStartTest : public DosTest {};

TEST_F(ProgramStartTest, PspTailEnvironmentAndExitCode) {
    sys().registerProgram({"PROBE", ObserveAndExit, 64});
    sys().setEnv("user", "kobaru");
    EXPECT_EQ(sys().run("probe /M1+ x"), 7);
    EXPECT_EQ(sys().lastExitCode(), 7);
    EXPECT_EQ(seen.tail, std::string(" /M1+ x\r"));
    EXPECT_NE(seen.env.find("USER=kobaru"), std::string::npos) << seen.env;
    EXPECT_EQ(seen.path, "A:\\PROBE.COM");
}

}  // namespace
}  // namespace pc98::testing
