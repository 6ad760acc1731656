/* A tiny-model .COM file: code, data and stack in one segment, loaded at
   offset 0100h behind the PSP. start.o must come first. */
OUTPUT_FORMAT("elf32-i386")
ENTRY(_start)
SECTIONS
{
  . = 0x100;
  .text : {
    KEEP(*(.text.start))
    *(.text .text.*)
  }
  .rodata : { *(.rodata .rodata.*) }
  .data : { *(.data .data.*) }
  .bss (NOLOAD) : {
    __bss_start = .;
    *(.bss .bss.*) *(COMMON)
    __bss_end = .;
  }
  __image_end = .;
  /DISCARD/ : { *(.note*) *(.comment) *(.eh_frame*) *(.init_array*) *(.fini_array*) *(.ctors*) *(.dtors*) }
}
