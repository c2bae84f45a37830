// Any bytes as a display sync parameter file, for its two readers: the
// utility's (option V4 on an installed driver; VD reads the same way into
// the other table), where a refused file must leave the sync tables of the
// WorkArea as they were, and the editor's, which must give 19 values each
// within its range.  One machine with the
// driver serves every input, its tables put back after each, so that this
// runs thousands of inputs a second; fuzz_snc_editor runs the editor too.
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/sync_parameters.h"
#include "common/workarea.h"
#include "rt/rt.h"
#include "tests/fuzz/fuzz_rig.h"
#include "util/editor/sync_file.h"

namespace {

// The editor's reader as a program of its own.
int ReaderMain(int, char**) {
    uint16_t values[kSyncParameterCount];
    int n = ReadSyncValues("X.SNC", values);
    if (n < -1 || n > kSyncParameterCount) fuzz::Fail("the reader counts " + std::to_string(n) + " numbers");
    for (int i = 0; n >= 0 && i < kSyncParameterCount; ++i)
        if (!SyncValueInRange(i, values[i])) fuzz::Fail("value " + std::to_string(i) + " out of its range");
    return 0;
}

void ReaderEntry() { rt::Start(ReaderMain); }

struct Machine {
    FarPtr tables;
    std::string installed;   // both tables as the driver set them up
};

constexpr size_t kTableBytes = offsetof(WorkArea, sync409) + sizeof(WorkArea::sync409) - offsetof(WorkArea, sync400);

Machine& Booted() {
    static Machine* m = [] {
        fuzz::Rig& rig = fuzz::Rig::Instance();
        rig.Boot();
        rig.system().registerProgram(pc98::ProgramImage{"SNCREAD", ReaderEntry, 16});
        rig.InstallDriver();
        auto* booted = new Machine;
        booted->tables = rig.WorkArea() + uint16_t(offsetof(WorkArea, sync400));
        booted->installed = rig.ReadFar(booted->tables, kTableBytes);
        return booted;
    }();
    return *m;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Machine& m = Booted();
    fuzz::Rig& rig = fuzz::Rig::Instance();
    rig.WriteFile("X.SNC", std::string(reinterpret_cast<const char*>(data), size));
    if (rig.Run("NZMUT /V4X.SNC") != 0 && rig.ReadFar(m.tables, kTableBytes) != m.installed)
        fuzz::Fail("a refused file changed the sync tables");
    rig.Run("SNCREAD", {0});
    uint8_t* memory = rig.system().machine().memory();
    std::copy(m.installed.begin(), m.installed.end(), memory + m.tables.linear());
    return 0;
}
