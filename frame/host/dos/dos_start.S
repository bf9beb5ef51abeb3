// Start-up of the DOS build, a .COM program: DOS loads it at offset 100h of
// one segment that holds the program segment prefix, code, data and stack,
// with CS, DS, ES and SS all naming it. Also the two handler entries that
// DOS calls through interrupt vectors 23h and 24h.
        .code16

        .section .text.start, "ax", @progbits
        .globl  _start
_start:
        // DOS loaded the file into a block that may be shorter than code,
        // data and stack need: the prefix's word at 2 names the segment just
        // past it. Nothing beyond the loaded file is touched before it was
        // checked, and DOS's own stack for the program lies inside the block.
        movw    %cs, %ax
        movw    2, %dx
        subw    %ax, %dx
        cmpw    $__program_paragraphs, %dx
        jb      no_room
        // The frame's own 16384-byte stack above the data; the upper half of
        // ESP must be 0, as the compiled code addresses the stack through it.
        movl    $__stack_top, %esp
        // Give DOS back everything above the stack, so that function 48h can
        // hand out the image's block. ES names the program segment prefix.
        movw    $__program_paragraphs, %bx
        movb    $0x4A, %ah
        int     $0x21
        // The zero-initialised data is not in the file: clear it.
        movw    $__bss_start, %di
        movw    $__bss_end, %cx
        subw    %di, %cx
        xorb    %al, %al
        cld
        rep stosb
        // Constructors of static objects.
        movl    $__init_array_start, %esi
1:      cmpl    $__init_array_end, %esi
        jae     2f
        calll   *(%esi)
        addl    $4, %esi
        jmp     1b
2:      pushl   $0
        pushl   $0
        // A freestanding compiler gives main the mangled name of any
        // function: int main(int, char**).
        calll   _Z4mainiPPc
        // main ends the process itself; this is only for a broken host.
        movw    $0x4CFF, %ax
        int     $0x21

        // No room for the program's own memory: the run ends as allocate ends
        // it, with 203 and the error line, written as the frame writes it (a
        // character at a time, function 06h). The location is no check's: the
        // run has not started.
no_room:
        movw    $no_room_line, %si
        cld
3:      lodsb
        testb   %al, %al
        jz      4f
        movb    %al, %dl
        movb    $0x06, %ah
        int     $0x21
        jmp     3b
4:      movw    $0x4CCB, %ax
        int     $0x21
no_room_line:
        .asciz  "Runtime error 203 at 0000:0000.\r\n"

        .text
        // Interrupt 23h, Ctrl-C or Ctrl-Break seen by DOS during one of its
        // services. DOS enters it with the registers of the interrupted call,
        // so DS and the stack are the program's; the run ends in there.
        .globl  dos_break_entry
dos_break_entry:
        calll   dos_break
        iret

        // Interrupt 24h, a device failure inside a service. Only a few DOS
        // services may be called from here, so the handler notes the device
        // error number (low byte of DI) and answers "fail": the service
        // returns at once with an error, and nobody is asked anything.
        .globl  dos_critical_entry
dos_critical_entry:
        movw    %di, %cs:dos_device_error
        orw     $0x8000, %cs:dos_device_error
        movb    $3, %al
        iret
