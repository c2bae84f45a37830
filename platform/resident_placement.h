// Marks for resident code that a resident program's real-mode image puts in
// room of its block that would otherwise lie unused: the code window past
// the handler entries, and the runtime's near area (a resident image moves
// the runtime's record into the start-up part).  Both rooms are small: mark
// what is measured to fill them; the link fails when it no longer fits
// (cmake/realmode_resident.ld).  Everywhere else the marks change nothing.
#pragma once

#if defined(NZ_REAL_MODE)
#define NZ_WINDOW_CODE __attribute__((section(".text.nz_window")))
#define NZ_NEAR_AREA_CODE __attribute__((section(".text.nz_near_area")))
#else
#define NZ_WINDOW_CODE
#define NZ_NEAR_AREA_CODE
#endif
