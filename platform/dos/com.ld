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
  /* The block the program needs from DOS: the PSP, the image, its
     uninitialised data and the stack above them (__stack_size, given by
     the build for each program), in paragraphs; and where SP starts. */
  __stack_end = ALIGN(__image_end, 2) + __stack_size;
  ASSERT(__stack_end <= 0x10000, "image, data and stack do not fit one segment")
  ASSERT(dos_exit == 0x4C, "start.S ends a run short of memory by dos_exit")
  __paragraphs_needed = (__stack_end + 15) >> 4;
  __stack_top = MIN(__stack_end, 0xFFFE);
  /DISCARD/ : { *(.note*) *(.comment) *(.eh_frame*) *(.init_array*) *(.fini_array*) *(.ctors*) *(.dtors*) }
}
