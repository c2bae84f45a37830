#include "common/dos_calls.h"

#include "platform/startup_only.h"
#include "rt/rt.h"

// Programs take vectors over while they start: a resident one keeps no code
// for asking.
NZ_STARTUP_CODE FarPtr DosGetVector(uint8_t vector) {
    Regs r;
    r.ax = uint16_t(0x3500 | vector);
    rt::dos(r);
    return MakeFar(r.es, r.bx);
}

void DosSetVector(uint8_t vector, FarPtr value) {
    Regs r;
    r.ax = uint16_t(0x2500 | vector);
    r.ds = value.seg;
    r.dx = value.off;
    rt::dos(r);
}

void DosFreeBlock(uint16_t segment) {
    Regs r;
    r.ax = 0x4900;
    r.es = segment;
    rt::dos(r);
}
