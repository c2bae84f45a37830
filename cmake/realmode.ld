/* A real-mode .COM program: one segment, loaded by DOS at 0100h after the
   PSP.  The first 256 bytes are the code window (a jump to the start-up,
   later the handler entries); the near areas, code, constants and data
   follow; other zeroed data and the stack lie after the image and are not
   part of the file.  (A resident program uses realmode_resident.ld.)  Sections that only C++ features outside the
   programs' rules produce are collected and must stay empty. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(nz_com_entry)
/* The block's layout (__nz_code_window_start ... __nz_program_near), made
   by the build from platform/api.h. */
INCLUDE realmode_layout.ld

SECTIONS
{
  . = __nz_code_window_start;
  .window : { KEEP(*(.nz.window)) . = __nz_code_window_end - __nz_code_window_start; }
  /* The near areas at the offsets the host build gives them, so that far
     addresses into a program's data are the same in both builds.  They are
     zeros in the file. */
  .nearrt __nz_runtime_near : { *(.bss._ZZN3sys11RuntimeData*) }
  .nearprogram __nz_program_near : { *(.bss._ZZN3sys11ProgramData*) }
  .text : { *(.startup.text) *(.text .text.*) }
  .vtables : { *(.rodata._ZTV* .data.rel.ro._ZTV* .data.rel.ro.local._ZTV* .data._ZTV*) }
  .typeinfo : { *(.rodata._ZTI* .rodata._ZTS* .data.rel.ro._ZTI* .data.rel.ro.local._ZTI*) }
  .initarray : { KEEP(*(.init_array .init_array.* .ctors .ctors.* .preinit_array .preinit_array.*)) }
  .guards : { *(.bss._ZGV* .data._ZGV*) }
  .rodata : { *(.rodata .rodata.* .startup.rodata) }
  .data : { *(.data .data.*) }
  __image_end = .;
  .bss (NOLOAD) : ALIGN(16) {
    __bss_start = .;
    *(.bss .bss.*) *(COMMON)
    . = ALIGN(16);
    __bss_end = .;
  }
  /* The stack (__nz_stack_bytes, given by the build) ends the program. */
  PROVIDE(__nz_stack_bytes = 4096);
  __stack_top = __bss_end + __nz_stack_bytes;
  __startup_stack_top = __stack_top;
  __program_end = __stack_top;
  /DISCARD/ : { *(.eh_frame .eh_frame_hdr .comment .note .note.* .fini_array .fini_array.* .dtors .dtors.*) }
}

ASSERT(SIZEOF(.vtables) == 0, "program code uses virtual functions")
ASSERT(SIZEOF(.typeinfo) == 0, "program code uses run-time type information")
ASSERT(SIZEOF(.initarray) == 0, "program code has dynamically initialised globals")
ASSERT(SIZEOF(.guards) == 0, "program code has dynamically initialised statics")
ASSERT(SIZEOF(.nearrt) <= __nz_runtime_near_size, "the runtime's near data is larger than its area")
ASSERT(__image_end <= 0xFF00, "image does not fit one 64 KiB segment")
