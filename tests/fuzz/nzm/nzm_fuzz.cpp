// Any bytes as a cursor-set file, for the decompiler and for the utility's
// loader (option C) on an installed driver.  A loaded set is then taken up
// by a driver reset and animated for a while; the driver must come out
// cleanly, every vector given back and no block left.  A refused set must
// leave the WorkArea's cursor fields as they were.
#include <cstdint>
#include <string>

#include "common/workarea.h"
#include "tests/fuzz/fuzz_rig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Rig& rig = fuzz::Rig::Instance();
    pc98::System& sys = rig.Boot();
    rig.WriteFile("X.NZM", std::string(reinterpret_cast<const char*>(data), size));
    rig.Run("NZMDEC X.NZM");

    rig.InstallDriver();
    FarPtr work = rig.WorkArea();
    std::string before = rig.ReadFar(work, sizeof(WorkArea));
    if (rig.Run("NZMUT /CX.NZM") != 0) {
        std::string after = rig.ReadFar(work, sizeof(WorkArea));
        struct Field { size_t offset, size; };
        for (Field f : {Field{offsetof(WorkArea, userFrame), 4}, Field{offsetof(WorkArea, cursorBlockOwned), 2}})
            if (before.compare(f.offset, f.size, after, f.offset, f.size) != 0)
                fuzz::Fail("a refused set changed the WorkArea's cursor fields");
    } else {
        pc98::Machine& m = sys.machine();
        pc98::MachineScope scope(m);
        Regs r;
        m.softInterrupt(0x33, r);  // reset: the driver takes up the set
        r = Regs{};
        r.ax = 1;
        m.softInterrupt(0x33, r);  // show
        m.queueMouseMotion(37, -11);
        m.queueMouseMotion(-200, 90);
        m.runFor(300'000'000);
    }
    rig.RemoveDriver();
    return 0;
}
