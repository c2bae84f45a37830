// Any bytes as a display sync parameter file, the whole way: a fresh
// machine, options V4 and VD of the utility on an installed driver, then
// the sync parameter editor loading it (with no keys to come, it leaves at
// the first wait), and the driver's removal.  A refused file must leave
// both sync tables of the WorkArea as they were.  The editor's run makes
// this the slow one; fuzz_snc reads files thousands of times faster.
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/workarea.h"
#include "tests/fuzz/fuzz_rig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Rig& rig = fuzz::Rig::Instance();
    rig.Boot();
    rig.WriteFile("X.SNC", std::string(reinterpret_cast<const char*>(data), size));
    rig.InstallDriver();
    FarPtr work = rig.WorkArea();
    // Both tables, back to back.
    FarPtr tables = work + uint16_t(offsetof(WorkArea, sync400));
    constexpr size_t kTableBytes = offsetof(WorkArea, sync409) + sizeof(WorkArea::sync409) -
                                   offsetof(WorkArea, sync400);
    for (const char* option : {"NZMUT /V4X.SNC", "NZMUT /VDX.SNC"}) {
        std::string before = rig.ReadFar(tables, kTableBytes);
        if (rig.Run(option) != 0 && rig.ReadFar(tables, kTableBytes) != before)
            fuzz::Fail(std::string("a refused file changed the sync tables: ") + option);
    }
    rig.Run("NZMUT /VMX.SNC");
    rig.RemoveDriver();
    return 0;
}
