// Marks for code and constants a program needs only while it starts (the
// command line, installing itself, going resident).  A resident program's
// real-mode image places them past what it keeps, so they cost no resident
// memory; everywhere else the marks change nothing.  Code that stays
// resident must never call a marked function: the build refuses a resident
// image whose kept part refers to one (cmake/check_resident.py).
#pragma once

#if defined(NZ_REAL_MODE)
#define NZ_STARTUP_CODE __attribute__((section(".startup.text"), noinline))
#define NZ_STARTUP_DATA __attribute__((section(".startup.rodata")))
#else
#define NZ_STARTUP_CODE
#define NZ_STARTUP_DATA
#endif
