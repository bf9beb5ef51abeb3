/* A .COM program: one segment, loaded at offset 100h after the program
   segment prefix, with the stack above the data. */
ENTRY(_start)
SECTIONS {
  . = 0x100;
  .text : { *(.text.start) *(.text .text.*) }
  .rodata : { *(.rodata .rodata.*) }
  .init_array : {
    __init_array_start = .;
    KEEP(*(SORT(.init_array.*) .init_array))
    __init_array_end = .;
  }
  .data : { *(.data .data.*) }
  __bss_start = .;
  .bss (NOLOAD) : { *(.bss .bss.*) *(COMMON) }
  __bss_end = .;
  __stack_top = ALIGN(__bss_end, 16) + 16384;
  __program_paragraphs = (__stack_top + 15) / 16;
  ASSERT(__stack_top <= 0x10000, "code, data and stack must fit in one 64 KB segment")
  /DISCARD/ : { *(.eh_frame*) *(.comment) *(.note*) }
}
