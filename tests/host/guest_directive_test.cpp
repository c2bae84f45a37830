// Lines that guest code hands to the runner through INT FEh (the shell does
// so with the lines typed at its prompt): a file they name is a file on
// drive A:, never another host file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/prompt/shell_session.h"
#include "host/runner/runner.h"
#include "host/runner/script.h"
#include "tests/support/suite_system.h"

namespace host {
namespace {

namespace fs = std::filesystem;

// The line the program below hands over, and the answer it got.
std::string g_line;
uint16_t g_answer = 0xFFFF;

struct LineData {
    char text[200];
};
void HandLineStart() {
    LineData& d = sys::ProgramData<LineData>();
    std::memset(d.text, 0, sizeof d.text);
    std::memcpy(d.text, g_line.data(), std::min(g_line.size(), sizeof d.text - 1));
    Regs r;
    r.ds = sys::ownSegment();
    r.dx = uint16_t(sys::nearOffset(d.text));
    r.ax = 0xFFFF;
    sys::intr(0xFE, r);
    g_answer = r.ax;
    Regs end;
    end.ax = 0x4C00;
    sys::intr(0x21, end);
}
const pc98::ProgramImage kHandLine{"HANDLINE", HandLineStart, sizeof(LineData)};

std::string Contents(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class GuestDirectiveTest : public testing::Test {
protected:
    void SetUp() override {
        drive_ = base_.path() / "drive";
        fs::create_directories(drive_ / "SUB");
        RunnerOptions o;
        o.settings.driveDir = drive_.string();
        o.registerPrograms = [](pc98::System& s) { s.registerProgram(kHandLine); };
        runner_ = std::make_unique<Runner>(o, out_, err_);
        runner_->system().setDirectiveHook([this](const std::string& line) {
            Directive restart{};
            return RunShellDirective(*runner_, line, &restart);
        });
    }
    void TearDown() override {
        runner_.reset();
        fs::permissions(drive_ / "RO.PNG", fs::perms::owner_all, fs::perm_options::add);
    }
    // Has the program hand `line` to the runner; returns the answer in AX.
    uint16_t Hand(const std::string& line) {
        g_line = line;
        g_answer = 0xFFFF;
        std::string why;
        Directive run;
        run.op = Op::Command;
        run.text = "handline";
        EXPECT_EQ(runner_->execute(run, &why), Outcome::Continue) << why;
        return g_answer;
    }

    nz_test::ScratchFolder base_{"nz_guestline"};  // drive A: and a file outside it
    fs::path drive_;
    std::ostringstream out_, err_;
    std::unique_ptr<Runner> runner_;
};

TEST_F(GuestDirectiveTest, AScreenshotIsWrittenOnlyOnDriveA) {
    const fs::path outside = base_.path() / "outside.png";
    std::ofstream(outside) << "keep";
    fs::create_symlink(outside, drive_ / "LINK.PNG");
    std::ofstream(drive_ / "RO.PNG") << "keep";
    fs::permissions(drive_ / "RO.PNG", fs::perms::owner_read);
    struct Case {
        std::string name;  // as the program gives it
        bool written;
        fs::path file;     // where it would land
    };
    const Case cases[] = {
        {outside.string(), false, outside},
        {"../outside.png", false, outside},
        {"..\\outside.png", false, outside},
        {"A:\\..\\outside.png", false, outside},
        {"LINK.PNG", false, outside},
        {"RO.PNG", false, drive_ / "RO.PNG"},
        {"B:SHOT.PNG", false, drive_ / "SHOT.PNG"},
        {"shot.png", true, drive_ / "shot.png"},
        {"A:\\SUB\\IN.PNG", true, drive_ / "SUB" / "IN.PNG"},
        {"sub/deep.png", true, drive_ / "SUB" / "deep.png"},
    };
    for (const Case& c : cases) {
        for (const char* form : {".screenshot ", ".screenshot --text "}) {
            SCOPED_TRACE(form + c.name);
            const std::string before = fs::exists(c.file) ? Contents(c.file) : "";
            EXPECT_EQ(Hand(form + c.name), c.written ? 0 : 1);
            if (c.written) {
                EXPECT_TRUE(Contents(c.file).substr(1, 3) == "PNG");
                fs::remove(c.file);
            } else {
                EXPECT_TRUE((fs::exists(c.file) ? Contents(c.file) : "") == before) << "replaced";
            }
        }
    }
    EXPECT_EQ(Contents(outside), "keep");
}

}  // namespace
}  // namespace host
