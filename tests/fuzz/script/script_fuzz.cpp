// The runner's script language: every line goes through the parser, which
// must answer each with a directive or a reason; a script whose lines all
// parse is then carried out on a booted machine with the suite on drive A:,
// with waits kept short so that a run stays bounded.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

#include "host/runner/runner.h"
#include "host/runner/script.h"
#include "host/runner/suite.h"
#include "tests/fuzz/fuzz_rig.h"

namespace {

constexpr uint32_t kMaxWaitPeriods = 200;
constexpr uint32_t kMaxWaitMs = 2000;
constexpr int kMaxCommands = 6;
// A program that waits for keys no line gives (the shell) is stopped.
constexpr unsigned kRunLimitSeconds = 60;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<host::Directive> script;
    bool allParsed = true;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        host::ParseResult r = host::ParseLine(text.substr(start, end - start));
        if (!r.ok && r.error.empty()) fuzz::Fail("a malformed line without a reason");
        if (r.ok)
            script.push_back(r.directive);
        else
            allParsed = false;
        start = end + 1;
    }
    if (!allParsed || script.size() > 40) return 0;

    fuzz::Rig& rig = fuzz::Rig::Instance();
    rig.ClearDrive();
    std::ostringstream out, err;
    host::RunnerOptions options;
    options.settings.driveDir = rig.Drive();
    options.registerPrograms = RegisterSuite;
    options.runLimitSeconds = kRunLimitSeconds;
    host::Runner runner(options, out, err);
    int commands = 0;
    for (host::Directive d : script) {
        if (d.op == host::Op::Screenshot) continue;  // would write host files
        if (d.op == host::Op::Command) {
            if (++commands > kMaxCommands) continue;
            fuzz::ClickLater(runner.machine(), 20);
        }
        const uint32_t most = d.milliseconds ? kMaxWaitMs : kMaxWaitPeriods;
        if (d.op == host::Op::Wait && d.count > most) d.count = most;
        std::string why;
        if (runner.execute(d, &why) == host::Outcome::Quit) break;
        rig.ExpectChainSound(runner.system());
    }
    return 0;
}
