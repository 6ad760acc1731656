# Start-up of a tiny-model .COM file built with g++ -m16. DOS enters at 0100h
# with CS = DS = ES = SS = the PSP's segment and SP near the top of it.
# Program code is 32-bit-address code with operand prefixes, so the upper
# halves of ESP and of the pointers must be zero.

    .code16
    .section .text.start,"ax"
    .globl _start
_start:
    cld
    movw    0x02, %ax                   # PSP:02h, the paragraph just past our block
    movw    %cs, %bx
    subw    %bx, %ax                    # the block's size in paragraphs
    cmpw    $__paragraphs_needed, %ax
    jb      short_of_memory             # before anything is written past the image
    movb    $dos_resize_memory, %ah     # give back what the run does not need,
    movw    $__paragraphs_needed, %bx   # ES the PSP
    int     $0x21
    cli
    movl    $__stack_top, %esp
    sti
    xorl    %eax, %eax
    movw    $__bss_start, %di           # clear what the file does not hold
    movw    $__bss_end, %cx
    subw    %di, %cx
    rep stosb
    movzbl  0x80, %eax                  # command tail: length at PSP:80h,
    cmpl    $127, %eax                  # bytes from PSP:81h
    jbe     1f
    movl    $127, %eax
1:  pushl   %eax
    pushl   $0x81
    calll   program_main
    movb    $dos_exit, %ah              # end with AL
    int     $0x21

# DOS's words for error 8, on standard error after the program's name
# (memory_name, which the build generates for each program), as the
# programs tell a failed request; then the program's own exit code for it,
# memory_exit_code. DOS put SP inside the block, so the requests' own stack
# stays in it.
short_of_memory:
    movb    $dos_write, %ah
    movw    $standard_error, %bx
    movw    $memory_name, %dx
    movw    $memory_name_length, %cx
    int     $0x21
    movb    $dos_write, %ah
    movw    $memory_line, %dx
    movw    $memory_line_end - memory_line, %cx
    int     $0x21
    movw    $0x4C00 + memory_exit_code, %ax  # dos_exit, held to it by com.ld
    int     $0x21
memory_line:
    .ascii  ": not enough memory (error 8)\r\n"
memory_line_end:

    .text

# void dos_int21(const DosRequest& in, DosReply& out)
# Request:  al 0, ah 1, bx 2, cx 4, dx 6, si 8, di 10, ds 12, es 14
# Reply:    ax 0, bx 2, cx 4, dx 6, si 8, di 10, carry 12, es 14
    .globl  dos_int21
dos_int21:
    pushl   %ebp
    movl    %esp, %ebp
    pushl   %ebx
    pushl   %esi
    pushl   %edi
    pushw   %ds
    pushw   %es
    movl    8(%ebp), %ebx
    movw    14(%bx), %es
    pushw   12(%bx)                     # DS goes last: BX still addresses the image
    movw    0(%bx), %ax
    movw    4(%bx), %cx
    movw    6(%bx), %dx
    movw    8(%bx), %si
    movw    10(%bx), %di
    movw    2(%bx), %bx
    popw    %ds
    int     $0x21
    pushfw                              # carry, before anything can change it
    pushw   %es
    pushw   %bx
    pushw   %ss                         # tiny model: SS is our data segment
    popw    %ds
    cld
    movl    12(%ebp), %ebx
    movw    %ax, 0(%bx)
    popw    %ax
    movw    %ax, 2(%bx)
    movw    %cx, 4(%bx)
    movw    %dx, 6(%bx)
    movw    %si, 8(%bx)
    movw    %di, 10(%bx)
    popw    %ax
    movw    %ax, 14(%bx)
    popw    %ax
    andb    $1, %al
    movb    %al, 12(%bx)
    popw    %es
    popw    %ds
    popl    %edi
    popl    %esi
    popl    %ebx
    popl    %ebp
    retl

# uint16_t dos_write_each(uint16_t handle, const uint8_t* bytes, uint16_t count,
#                         DosReply& out)
# Function 40h once per byte, CX = 1, DX stepping through the bytes; DOS
# keeps every register but AX. Ends after a request with carry or AX 0;
# out gets AX and the carry of the last request; returns the bytes written.
    .section .text.dos_write_each,"ax"  # its own section: dropped from the programs that write no run of bytes
    .globl  dos_write_each
dos_write_each:
    pushl   %ebp
    movl    %esp, %ebp
    pushl   %ebx
    pushl   %esi
    pushl   %edi
    movw    8(%ebp), %bx                # handle
    movw    12(%ebp), %dx               # the first byte
    movw    16(%ebp), %di               # bytes left
    xorw    %si, %si                    # bytes written
    movw    $1, %ax                     # the answer when there is nothing to write
    testw   %di, %di
    jz      2f
1:  movb    $dos_write, %ah
    movw    $1, %cx
    int     $0x21
    jc      3f
    testw   %ax, %ax
    jz      2f                          # nothing written: the disk is full
    incw    %dx
    incw    %si
    decw    %di
    jnz     1b
2:  clc
3:  setc    %cl
    cld
    movl    20(%ebp), %ebx
    movw    %ax, 0(%bx)
    movb    %cl, 12(%bx)
    movzwl  %si, %eax
    popl    %edi
    popl    %esi
    popl    %ebx
    popl    %ebp
    retl

    .text

# void bios_video(VideoRegs& regs): INT 10h with AX, BX, CX, DX in and out.
# Some BIOSes lose BP in the scroll functions, so it is saved here.
    .globl  bios_video
bios_video:
    pushl   %ebp
    movl    %esp, %ebp
    pushl   %ebx
    pushl   %esi
    pushl   %edi
    pushw   %ds
    pushw   %es
    movl    8(%ebp), %esi
    movw    0(%si), %ax
    movw    2(%si), %bx
    movw    4(%si), %cx
    movw    6(%si), %dx
    pushl   %ebp
    int     $0x10
    popl    %ebp
    movl    8(%ebp), %esi
    movw    %ax, 0(%si)
    movw    %bx, 2(%si)
    movw    %cx, 4(%si)
    movw    %dx, 6(%si)
    popw    %es
    popw    %ds
    popl    %edi
    popl    %esi
    popl    %ebx
    popl    %ebp
    retl

# uint8_t far_peek(uint16_t segment, uint16_t offset)
    .globl  far_peek
far_peek:
    pushl   %ebp
    movl    %esp, %ebp
    pushl   %ebx
    pushw   %fs
    movw    8(%ebp), %fs
    movzwl  12(%ebp), %ebx
    movzbl  %fs:(%bx), %eax
    popw    %fs
    popl    %ebx
    popl    %ebp
    retl

# void far_poke(uint16_t segment, uint16_t offset, uint8_t value)
    .globl  far_poke
far_poke:
    pushl   %ebp
    movl    %esp, %ebp
    pushl   %ebx
    pushw   %fs
    movw    8(%ebp), %fs
    movzwl  12(%ebp), %ebx
    movb    16(%ebp), %al
    movb    %al, %fs:(%bx)
    popw    %fs
    popl    %ebx
    popl    %ebp
    retl

# INT 24h, the run's own critical-error handler: note what struck (for
# take_critical_error) and fail the request, so that DOS returns error 83 to
# it instead of asking "Abort, Retry, Fail".
    .globl  critical_handler
critical_handler:
    pushw   %bx
    movw    %di, %bx
    movb    $critical_error_struck, %bh
    testb   $0x80, %ah
    jz      1f
    orb     $critical_error_on_device, %bh
1:  movw    %bx, %cs:critical_error_kind
    popw    %bx
    movb    $critical_answer_fail, %al
    iret

# INT 00h and INT 04h: a divide error or an overflow ends the run.
    .globl  divide_handler
divide_handler:
    movw    %cs, %ax
    movw    %ax, %ds
    movw    %ax, %es
    movl    $0, %eax
    pushl   %eax
    calll   dos_fault
    .globl  overflow_handler
overflow_handler:
    movw    %cs, %ax
    movw    %ax, %ds
    movw    %ax, %es
    movl    $1, %eax
    pushl   %eax
    calll   dos_fault

    .section .note.GNU-stack,"",@progbits
