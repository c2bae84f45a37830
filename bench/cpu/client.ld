/* The benchmark's client as a .COM image: code from 0100h, entry first. */
OUTPUT_FORMAT("binary")
SECTIONS
{
  . = 0x100;
  .text : { *(.text.entry) *(.text .text.*) }
  .rodata : { *(.rodata .rodata.*) }
  .data : { *(.data .data.*) }
  .bss : { *(.bss .bss.*) *(COMMON) }
  /DISCARD/ : { *(.eh_frame .eh_frame_hdr .comment .note .note.*) }
}
