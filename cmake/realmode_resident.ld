/* A resident real-mode .COM program: the layout of realmode.ld, arranged
   so that what the program keeps ends at its stack.  The code and constants
   needed only while it starts (marked NZ_STARTUP_CODE / NZ_STARTUP_DATA)
   and the runtime's state record (file buffers, argv: start-up matters for
   a resident program) follow the stack; going resident drops them.  The
   runtime's near area at 0200h, which the program data's fixed offset
   keeps free, holds resident code instead, and so does the code window past
   the handler entries: functions marked NZ_NEAR_AREA_CODE / NZ_WINDOW_CODE
   (platform/resident_placement.h).  A program may add its own placement
   (nz_add_program's PLACEMENT, such as driver/resident.ld), which the link
   takes in ahead of this script. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(nz_com_entry)
INCLUDE realmode_layout.ld

SECTIONS
{
  . = __nz_code_window_start;
  /* The handler entries take the window's first bytes (as many as bindHandler
     lets them); the shared entry they call follows them. */
  .window : {
    KEEP(*(.nz.window)) . = __nz_handler_entries_end - __nz_code_window_start;
    *(.text.nz_entry)
    *(.text.nz_window)
    . = __nz_code_window_end - __nz_code_window_start;
  }
  /* After what a program's placement puts at the near area's start. */
  .lowtext : { *(.text.nz_near_area) }
  __nz_near_code_end = .;
  /* The program's near data at the host build's offset, as in realmode.ld. */
  .nearprogram __nz_program_near : { *(.bss._ZZN3sys11ProgramData*) }
  .text : { *(.text .text.*) }
  .vtables : { *(.rodata._ZTV* .data.rel.ro._ZTV* .data.rel.ro.local._ZTV* .data._ZTV*) }
  .typeinfo : { *(.rodata._ZTI* .rodata._ZTS* .data.rel.ro._ZTI* .data.rel.ro.local._ZTI*) }
  .initarray : { KEEP(*(.init_array .init_array.* .ctors .ctors.* .preinit_array .preinit_array.*)) }
  .guards : { *(.bss._ZGV* .data._ZGV*) }
  .rodata : { *(.rodata .rodata.*) }
  .data : { *(.data .data.*) }
  .bss (NOLOAD) : ALIGN(16) {
    __bss_start = .;
    /* All but the runtime's state record, which goes to .startbss. */
    *(.bss .bss.[!_]* .bss._[!Z]* .bss._Z[!Z]* .bss._ZZ[!N]* .bss._ZZN[!3]* .bss._ZZN3[!s]* .bss._ZZN3s[!y]* .bss._ZZN3sy[!s]* .bss._ZZN3sys[!1]* .bss._ZZN3sys1[!1]* .bss._ZZN3sys11[!R]*)
    *(COMMON)
    . = ALIGN(16);
    __bss_end = .;
  }
  .stack (NOLOAD) : { . += __nz_stack_bytes; . = ALIGN(16); }
  __stack_top = .;
  /* In the file after zeros for the data and stack above. */
  .startup : { *(.startup.text) *(.startup.rodata) }
  .startbss (NOLOAD) : { *(.bss._ZZN3sys11RuntimeData*) }
  /* The start-up runs on a stack of its own past the file: the stack that
     stays lies below the file's end, where the stack of a starting program
     counts as run away. */
  .startstack (NOLOAD) : ALIGN(16) { . += 2048; }
  __startup_stack_top = .;
  __program_end = .;
  /DISCARD/ : { *(.eh_frame .eh_frame_hdr .comment .note .note.* .fini_array .fini_array.* .dtors .dtors.*) }
}

ASSERT(__nz_near_code_end <= __nz_runtime_near + __nz_runtime_near_size, "the code placed in the runtime's near area no longer fits it")
ASSERT(SIZEOF(.startbss) > 0, "the runtime's state record is not past the stack")
ASSERT(SIZEOF(.vtables) == 0, "program code uses virtual functions")
ASSERT(SIZEOF(.typeinfo) == 0, "program code uses run-time type information")
ASSERT(SIZEOF(.initarray) == 0, "program code has dynamically initialised globals")
ASSERT(SIZEOF(.guards) == 0, "program code has dynamically initialised statics")
ASSERT(__program_end <= 0xFF00, "program does not fit one 64 KiB segment")
