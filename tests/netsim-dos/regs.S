# void int21_regs(Regs32& r): INT 21h with every register, all 32 bits, and
# FLAGS loaded from r, and all of them stored back into r afterwards.
# Regs32: eax 0, ebx 4, ecx 8, edx 12, esi 16, edi 20, ebp 24, ds 28, es 30,
# flags 32.
    .code16
    .text
    .globl  int21_regs
int21_regs:
    pushl   %ebp
    movl    %esp, %ebp
    pushal
    pushw   %ds
    pushw   %es
    movl    8(%ebp), %ebx
    movw    %bx, %cs:regs_at
    movl    0(%bx), %eax
    movl    8(%bx), %ecx
    movl    12(%bx), %edx
    movl    16(%bx), %esi
    movl    20(%bx), %edi
    movl    24(%bx), %ebp
    movw    30(%bx), %es
    pushw   32(%bx)
    pushw   28(%bx)
    movl    4(%bx), %ebx
    popw    %ds
    popfw
    int     $0x21
    pushfw
    pushw   %ds
    pushl   %ebx
    pushw   %cs
    popw    %ds
    movw    regs_at, %bx
    movl    %eax, 0(%bx)
    popl    %eax
    movl    %eax, 4(%bx)
    movl    %ecx, 8(%bx)
    movl    %edx, 12(%bx)
    movl    %esi, 16(%bx)
    movl    %edi, 20(%bx)
    movl    %ebp, 24(%bx)
    popw    %ax
    movw    %ax, 28(%bx)
    movw    %es, 30(%bx)
    popw    %ax
    movw    %ax, 32(%bx)
    popw    %es
    popw    %ds
    popal
    popl    %ebp
    retl

    .data
regs_at:
    .word   0

    .section .note.GNU-stack,"",@progbits
