/* Where the resident driver's real-mode image puts its code, beyond what
   cmake/realmode_resident.ld places for any resident program.  Taken in
   ahead of that script (which is the default script then), so these rules
   pick their input first; INSERT puts each output section at its place in
   the layout there.

   The runtime's near area at 0200h holds resident code from these sources,
   chosen to fill it (the functions marked NZ_NEAR_AREA_CODE fill the rest).
   The runtime's code the driver needs only while it starts goes with the
   start-up part, past the stack. */
SECTIONS
{
  .nearfiles __nz_runtime_near : {
    *functions.cpp.obj(.text .text.* .rodata .rodata.*)
    *motion.cpp.obj(.text .text.* .rodata .rodata.*)
    *dos_calls.cpp.obj(.text .text.* .rodata .rodata.*)
  }
}
INSERT AFTER .window;

SECTIONS
{
  .startrt : {
    *libnz_rt.a:file.cpp.obj(.text .text.*) *libnz_rt.a:replace.cpp.obj(.text .text.*)
    *libnz_rt.a:console.cpp.obj(.text .text.*) *libnz_rt.a:string.cpp.obj(.text .text.*)
  }
}
INSERT AFTER .startup;
